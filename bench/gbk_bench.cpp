// UTF-8 to GBK of a text that GBK cannot hold (emoji) against one of the same length in
// characters that it holds (Chinese). A reply full of emoji passes the same conversion as any
// other: it should cost about what the Chinese text costs (goal: ratio <= 2). The two sides take
// turns, and each side's answer is checked.

#include <benchmark/benchmark.h>
#include <time.h>

#include <string>

#include "common/gbk.h"

namespace {

// The C++ clock header cannot be compiled with the GBK execution character set.
double Seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string Repeat(const char* utf8, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += utf8;
    return out;
}

void BM_EmojiAgainstChinese(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string emoji = Repeat("\xF0\x9F\x98\x80", count);  // U+1F600
    const std::string chinese = Repeat("\xE4\xB8\xAD", count);    // U+4E2D
    const std::string emojiGbk(count, '?');
    const std::string chineseGbk = Repeat("\xD6\xD0", count);
    double emojiSeconds = 0, chineseSeconds = 0;
    for (auto _ : state) {
        double t0 = Seconds();
        const std::string a = mervane::gbk::FromUtf8(emoji);
        double t1 = Seconds();
        const std::string b = mervane::gbk::FromUtf8(chinese);
        double t2 = Seconds();
        emojiSeconds += t1 - t0;
        chineseSeconds += t2 - t1;
        if (a != emojiGbk || b != chineseGbk) state.SkipWithError("a side converted wrongly");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["emoji_ms"] = emojiSeconds / n * 1e3;
    state.counters["chinese_ms"] = chineseSeconds / n * 1e3;
    state.counters["ratio"] = chineseSeconds > 0 ? emojiSeconds / chineseSeconds : 0;
}
BENCHMARK(BM_EmojiAgainstChinese)
    ->Arg(1000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
