// Jobs encode on several threads at once: the encoders must give every thread
// the same symbols as a single thread does.
#include "symbols/datamatrix.h"
#include "symbols/pdf417.h"
#include "symbols/qr_encode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Joins the output of all three encoders for one text into a single string, so one comparison
// covers them all. The encoder objects are local to the call.
std::string symbolsOf(const std::string& data)
{
    std::string out;
    auto qr = std::make_unique<CQR_Encode>();
    qr->EncodeData(1, 0, true, -1, data.data(), int(data.size()));
    for (int x = 0; x < qr->m_nSymbleSize; ++x)
        out.append(reinterpret_cast<const char*>(qr->m_byModuleData[x]), size_t(qr->m_nSymbleSize));
    const auto dm = Ecc200::encode({data.begin(), data.end()}, 100, 100, 0);
    out.append(dm.modules.begin(), dm.modules.end());
    TPDF417 pdf;
    auto p = std::make_unique<TPDF417::_pdf417param>();
    pdf.pdf417init(*p);
    p->text = data.c_str();
    p->codeRows = 10;
    p->codeColumns = 4;
    p->options = TPDF417::PDF417_FIXED_COLUMNS | TPDF417::PDF417_FIXED_ROWS;
    pdf.paintCode(*p);
    out.append(p->outBits.begin(), p->outBits.end());
    return out;
}

}  // namespace

TEST(Threads, EncodersShareNoState)
{
    std::vector<std::string> inputs;
    for (int i = 0; i < 24; ++i) inputs.push_back("record " + std::to_string(i) + std::string(size_t(i * 7), 'a' + i % 26));
    std::vector<std::string> expected;
    // The expected strings are built before a thread starts; from then on inputs and expected are
    // only read.
    for (const auto& in : inputs) expected.push_back(symbolsOf(in));

    // Sized in advance, one list per thread: each thread appends only to its own got[t], so no
    // lock is needed.
    std::vector<std::vector<std::string>> got(6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (size_t i = 0; i < inputs.size(); ++i) {
                    // Thread t starts 5 inputs further on, so the threads begin on different
                    // texts: thread 1 at input 5, thread 5 at 25 % 24 = 1.
                    const size_t k = (i + size_t(t) * 5) % inputs.size();
                    if (symbolsOf(inputs[k]) != expected[k]) got[size_t(t)].push_back(inputs[k]);
                }
        });
    for (auto& th : threads) th.join();
    // The message is evaluated only on failure, so front() is not called on an empty list.
    for (const auto& g : got) EXPECT_TRUE(g.empty()) << g.size() << " symbols differed, first: " << g.front();
}
