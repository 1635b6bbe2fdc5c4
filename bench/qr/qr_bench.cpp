// Encodes `count` QR codes (default 100,000) of typical 40- to 80-byte URLs at
// level M with our encoder and with libqrencode, and prints codes per second
// and peak memory of both. Each encoder runs in a child process of its own,
// rounds alternate the order, and a sample of each encoder's codes (every
// twentieth URL) must decode with ZXing to its URL before the figures count.
//
//   bench_qr [count] [rounds]
#include "symbols/qr_encode.h"

#include <qrencode.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "testsupport/zxing_decode.h"

namespace {

const std::vector<std::string>& urls()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        std::mt19937 rng(20260101);
        const char* hosts[] = {"https://trace.tavik.example/q/", "http://www.example.com.cn/verify?code=",
                               "https://m.example.org/p/", "https://t.example.net/a/b?id="};
        const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789";
        for (int i = 0; i < 1000; ++i) {
            std::string u = hosts[i % 4];
            const size_t target = 40 + rng() % 41;  // 40..80 bytes
            while (u.size() < target) u += alphabet[rng() % alphabet.size()];
            out.push_back(u);
        }
        return out;
    }();
    return list;
}

using Modules = std::vector<std::vector<bool>>;

// Each encoder: the modules of one URL (rows from the top), or empty.
Modules ours(const std::string& u)
{
    auto qr = std::make_unique<CQR_Encode>();
    if (!qr->EncodeData(1, 0, true, -1, u.data(), int(u.size()))) return {};
    Modules m(size_t(qr->m_nSymbleSize), std::vector<bool>(size_t(qr->m_nSymbleSize)));
    for (int y = 0; y < qr->m_nSymbleSize; ++y)
        for (int x = 0; x < qr->m_nSymbleSize; ++x) m[size_t(y)][size_t(x)] = qr->m_byModuleData[x][y] != 0;
    return m;
}

Modules theirs(const std::string& u)
{
    QRcode* qr = QRcode_encodeString(u.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!qr) return {};
    Modules m(size_t(qr->width), std::vector<bool>(size_t(qr->width)));
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x) m[size_t(y)][size_t(x)] = qr->data[y * qr->width + x] & 1;
    QRcode_free(qr);
    return m;
}

// The timed loops encode only, as a job does before drawing.
std::string runOurs(long count)
{
    const auto& list = urls();
    long dark = 0;
    for (long i = 0; i < count; ++i) {
        auto qr = std::make_unique<CQR_Encode>();
        const std::string& u = list[size_t(i) % list.size()];
        if (!qr->EncodeData(1, 0, true, -1, u.data(), int(u.size()))) return "cannot encode " + u;
        dark += qr->m_byModuleData[0][0];
    }
    return dark == count ? "" : "finder pattern missing";
}

std::string runTheirs(long count)
{
    const auto& list = urls();
    long dark = 0;
    for (long i = 0; i < count; ++i) {
        const std::string& u = list[size_t(i) % list.size()];
        QRcode* qr = QRcode_encodeString(u.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
        if (!qr) return "cannot encode " + u;
        dark += qr->data[0] & 1;
        QRcode_free(qr);
    }
    return dark == count ? "" : "finder pattern missing";
}

std::string checkSample(Modules (*encode)(const std::string&))
{
    const auto& list = urls();
    for (size_t i = 0; i < list.size(); i += 20) {
        const Modules m = encode(list[i]);
        if (m.empty()) return "cannot encode " + list[i];
        const testsupport::Decoded d = testsupport::decode(testsupport::renderModules(m), "QRCode");
        if (!d.ok || d.bytes != list[i]) return "expected " + list[i] + ", read " + (d.ok ? d.bytes : d.error);
    }
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    const long count = bench::countArg(argc, argv, 1, 100000);
    const int rounds = int(bench::countArg(argc, argv, 2, 3));
    std::printf("QR codes of 40- to 80-byte URLs at level M: %ld codes, %d rounds\n", count, rounds);
    const std::vector<bench::Writer> writers = {
        {"tavik", "", [&] { return runOurs(count); }, [] { return checkSample(ours); }},
        {"libqrencode", "", [&] { return runTheirs(count); }, [] { return checkSample(theirs); }},
    };
    return bench::runRounds(writers, rounds, double(count), "codes") ? 0 : 1;
}
