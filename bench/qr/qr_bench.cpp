// Encodes 100,000 QR codes of typical 40- to 80-byte URLs at level M with our
// encoder and with libqrencode, and reports codes per second for both.
// Run: build/bench/qr/bench_qr
#include "symbols/qr_encode.h"

#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCodes = 100000;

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

// Runs `encode` on kCodes URLs in one iteration and reports the rate.
template <class Encode>
void encodeUrls(benchmark::State& state, Encode encode)
{
    const auto& list = urls();
    size_t i = 0;
    for (auto _ : state)
        for (int k = 0; k < kCodes; ++k) encode(list[i++ % list.size()]);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCodes);
    state.counters["codes/s"] = benchmark::Counter(double(state.iterations()) * kCodes, benchmark::Counter::kIsRate);
}

void BM_CQR_Encode(benchmark::State& state)
{
    encodeUrls(state, [](const std::string& u) {
        auto qr = std::make_unique<CQR_Encode>();
        qr->EncodeData(1, 0, true, -1, u.data(), int(u.size()));
        benchmark::DoNotOptimize(qr->m_byModuleData[0][0]);
    });
}

void BM_libqrencode(benchmark::State& state)
{
    encodeUrls(state, [](const std::string& u) {
        QRcode* qr = QRcode_encodeString(u.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
        benchmark::DoNotOptimize(qr->data[0]);
        QRcode_free(qr);
    });
}

}  // namespace

BENCHMARK(BM_CQR_Encode)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libqrencode)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
