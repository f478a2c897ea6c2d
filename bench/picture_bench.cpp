// `mervane-cli picture prepare` against ImageMagick's `convert -resize` on one 6000 x 4000 JPEG,
// both scaling into the default 176 x 220 box at JPEG quality 75, run as whole commands that
// take turns. Each side's output is checked (a JPEG of the expected size) so a failing side
// cannot flatter the other. Prints the median wall times, their ratio (goal <= 1.0) and our
// peak resident memory (goal < 150 MB), measured by the kernel for each child process.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
};

Run Command(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);  // or the child's copy of the buffer is printed again
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A camera-like picture: smooth light with fine texture, so the JPEG has a realistic size.
void WriteSource(const fs::path& path) {
    QImage picture(6000, 4000, QImage::Format_RGB32);
    std::uint32_t noise = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = static_cast<int>(noise >> 28) - 8;
            line[x] =
                qRgb(std::clamp(x * 255 / 6000 + n, 0, 255), std::clamp(y * 255 / 4000 + n, 0, 255),
                     std::clamp(((x / 40) ^ (y / 40)) % 256 + n, 0, 255));
        }
    }
    picture.save(QString::fromStdString(path.native()), "JPEG", 90);
}

bool JpegOfWidth(const fs::path& path, int minWidth, int maxWidth) {
    QImageReader reader(QString::fromStdString(path.native()));
    return reader.format() == "jpeg" && reader.size().width() >= minWidth &&
           reader.size().width() <= maxWidth && reader.size().height() >= 116 &&
           reader.size().height() <= 117;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path folder =
        fs::temp_directory_path() / ("mervane_picture_bench_" + std::to_string(getpid()));
    fs::create_directories(folder / "home");
    const fs::path source = folder / "camera.jpg";
    WriteSource(source);
    std::printf("source: 6000x4000 JPEG, %.1f MB\n", fs::file_size(source) / 1e6);

    const std::vector<std::string> ours = {
        MERVANE_CLI,     "--home",  (folder / "home").string(),
        "picture",       "prepare", "--in",
        source.string(), "--out",   (folder / "ours.jpg").string(),
        "--width",       "176",     "--height",
        "220",           "--auto",  "1"};
    const std::vector<std::string> theirs = {"/usr/bin/convert",
                                             source.string(),
                                             "-resize",
                                             "176x220",
                                             "-quality",
                                             "75",
                                             (folder / "theirs.jpg").string()};
    std::vector<double> oursTimes, theirTimes;
    long oursPeak = 0, theirPeak = 0;
    bool failed = false;
    for (int i = 0; i < rounds; ++i) {
        fs::remove(folder / "ours.jpg");
        fs::remove(folder / "theirs.jpg");
        const Run a = Command(ours);
        const Run b = Command(theirs);
        // Ours keeps the deciding side's float ratio (175 or 176 wide); convert makes 176.
        if (a.status != 0 || !JpegOfWidth(folder / "ours.jpg", 175, 176)) failed = true;
        if (b.status != 0 || !JpegOfWidth(folder / "theirs.jpg", 176, 176)) failed = true;
        oursTimes.push_back(a.seconds);
        theirTimes.push_back(b.seconds);
        oursPeak = std::max(oursPeak, a.peakKb);
        theirPeak = std::max(theirPeak, b.peakKb);
    }
    fs::remove_all(folder);
    if (failed) {
        std::printf("a side failed or wrote a wrong picture\n");
        return 1;
    }
    const double o = Median(oursTimes), t = Median(theirTimes);
    std::printf("rounds %d, median wall time: mervane-cli %.3f s, convert %.3f s\n", rounds, o, t);
    std::printf("ratio %.3f (goal <= 1.0)\n", o / t);
    std::printf("peak memory: mervane-cli %.1f MB (goal < 150 MB), convert %.1f MB\n",
                oursPeak / 1024.0, theirPeak / 1024.0);
    return 0;
}
