// Spreadsheets against python3's xlrd and xlwt, on the same files in one run, the sides taking
// turns: importing a 50,000-row .xls (16 columns, the mobile numbers as number cells, written by
// xlwt as a user's spreadsheet program would) and exporting 50,000 contacts of 16 columns to
// .xls. Each python script times its own job (after its interpreter has started and its data is
// loaded) and prints what it read or wrote, so both answers are checked. Counters: "ratio" is
// python's job time over ours (goal >= 5), "ratio_process" counts python's whole process.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/gbk.h"
#include "sheets/sheet_reader.h"
#include "sheets/sheet_writer.h"

namespace fs = std::filesystem;
using namespace mervane;

using namespace mervane::bench;

namespace {

constexpr int kRows = 50000;

// Reads all cells of the first sheet as text (whole numbers as digits, as ours does), then
// prints the job's seconds, the row count and the last row.
const char kPythonImport[] = R"(
import sys, time, xlrd
t = time.perf_counter()
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
rows = []
for r in range(sheet.nrows):
    cells = []
    for v in sheet.row_values(r):
        if isinstance(v, float):
            v = str(int(v)) if v.is_integer() else repr(v)
        cells.append(v)
    rows.append(cells)
seconds = time.perf_counter() - t
sys.stdout.buffer.write(('%f\n%d\n%s\n' % (seconds, len(rows) - 1, '\t'.join(rows[-1]))).encode('utf-8'))
)";

// Loads the contacts (UTF-8, tab-separated) first, then times writing them as text cells.
const char kPythonExport[] = R"(
import sys, time, xlwt
lines = open(sys.argv[1], encoding='utf-8').read().split('\n')
rows = [line.split('\t') for line in lines if line]
t = time.perf_counter()
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Sheet1')
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        sheet.write(r, c, v)
book.save(sys.argv[2])
seconds = time.perf_counter() - t
print('%f\n%d' % (seconds, len(rows) - 1))
)";

// The file an import reads: numbers in the mobile column, as a user's sheet has them.
const char kPythonMakeImportFile[] = R"(
import sys, xlwt
lines = open(sys.argv[1], encoding='utf-8').read().split('\n')
rows = [line.split('\t') for line in lines if line]
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Sheet1')
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        sheet.write(r, c, int(v) if r > 0 and c == 2 else v)
book.save(sys.argv[2])
)";

double Seconds(double since) { return Now() - since; }

std::string Quoted(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs python3 with the script; its output, or empty on failure.
std::string Python(const char* script, const std::vector<std::string>& args) {
    std::string command = "/usr/bin/python3 -c " + Quoted(script);
    for (const auto& arg : args) command += " " + Quoted(arg);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string output;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int status = ::pclose(pipe);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0, end = 0;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// 50,000 contacts as the address-book export writes them: the ordinal and the 15 fields.
struct Data {
    Sheet contacts;
    fs::path folder;
    fs::path tsv;         // the contacts for python, UTF-8
    fs::path importFile;  // written by xlwt
    std::string lastRowUtf8;
    bool ready = false;

    Data() {
        folder = fs::temp_directory_path() / ("mervane_sheet_bench_" + std::to_string(getpid()));
        fs::create_directories(folder);
        contacts.name = "Sheet1";
        contacts.columns = {"编号",     "姓名",     "手机",     "性别",    "称呼",     "运营商",
                            "地区",     "短信订阅", "彩信订阅", "生日",    "单位名称", "办公地址",
                            "办公电话", "传真",     "邮编",     "邮件地址"};
        for (int i = 1; i <= kRows; ++i) {
            const std::string n = std::to_string(i);
            contacts.rows.push_back(
                {n, "客户" + n, std::to_string(13800000000LL + i), i % 2 ? "男" : "女",
                 i % 2 ? "先生" : "女士", "中国移动", "北京", "是", "否", "1990-05-01",
                 "某某科技有限公司" + std::to_string(i % 100), "北京市海淀区中关村大街" + n + "号",
                 "010-6275" + n, "010-6276" + n, "100080", "user" + n + "@example.com"});
        }
        tsv = folder / "contacts.tsv";
        std::ofstream out(tsv, std::ios::binary);
        auto line = [&](const std::vector<std::string>& row) {
            std::string text;
            for (std::size_t c = 0; c < row.size(); ++c)
                text += (c ? "\t" : "") + gbk::ToUtf8(row[c]);
            out << text << "\n";
            return text;
        };
        line(contacts.columns);
        for (const auto& row : contacts.rows) lastRowUtf8 = line(row);
        out.close();
        importFile = folder / "import.xls";
        Python(kPythonMakeImportFile, {tsv.string(), importFile.string()});
        ready = fs::exists(importFile);
    }
    ~Data() { fs::remove_all(folder); }
};

Data& Shared() {
    static Data data;
    return data;
}

std::string JoinUtf8(const std::vector<std::string>& row) {
    std::string text;
    for (std::size_t c = 0; c < row.size(); ++c) text += (c ? "\t" : "") + gbk::ToUtf8(row[c]);
    return text;
}

void BM_ImportXls(benchmark::State& state) {
    Data& data = Shared();
    if (!data.ready) return state.SkipWithError("python3 xlwt could not write the import file");
    double ours = 0, pythonJob = 0, pythonProcess = 0;
    for (auto _ : state) {
        double start = Now();
        SheetReader reader;
        std::optional<Sheet> sheet;
        if (reader.Open(data.importFile)) sheet = reader.ReadSheet("Sheet1");
        ours += Seconds(start);
        if (!sheet || sheet->rows.size() != kRows ||
            JoinUtf8(sheet->rows.back()) != data.lastRowUtf8)
            return state.SkipWithError("our reader gave a wrong answer");

        start = Now();
        auto lines = Lines(Python(kPythonImport, {data.importFile.string()}));
        pythonProcess += Seconds(start);
        if (lines.size() != 3 || lines[1] != std::to_string(kRows) || lines[2] != data.lastRowUtf8)
            return state.SkipWithError("xlrd gave a wrong answer");
        pythonJob += std::stod(lines[0]);
    }
    state.counters["ours_ms"] = 1000 * ours / state.iterations();
    state.counters["xlrd_ms"] = 1000 * pythonJob / state.iterations();
    state.counters["ratio"] = pythonJob / ours;
    state.counters["ratio_process"] = pythonProcess / ours;
}

void BM_ExportXls(benchmark::State& state) {
    Data& data = Shared();
    if (!data.ready) return state.SkipWithError("python3 xlwt missing");
    const fs::path ourFile = data.folder / "ours.xls";
    const fs::path theirFile = data.folder / "xlwt.xls";
    double ours = 0, pythonJob = 0, pythonProcess = 0;
    for (auto _ : state) {
        double start = Now();
        bool ok = SheetWriter::Write(ourFile, {data.contacts}, SheetWriter::Backup::None).ok;
        ours += Seconds(start);

        start = Now();
        auto lines = Lines(Python(kPythonExport, {data.tsv.string(), theirFile.string()}));
        pythonProcess += Seconds(start);
        if (lines.size() != 2 || lines[1] != std::to_string(kRows))
            return state.SkipWithError("xlwt failed");
        pythonJob += std::stod(lines[0]);

        // Both files must hold the contacts (checked outside the timed parts).
        state.PauseTiming();
        for (const fs::path& file : {ourFile, theirFile}) {
            SheetReader reader;
            std::optional<Sheet> sheet;
            if (reader.Open(file)) sheet = reader.ReadSheet("Sheet1");
            ok = ok && sheet && sheet->rows.size() == kRows &&
                 sheet->rows.back() == data.contacts.rows.back();
        }
        state.ResumeTiming();
        if (!ok) return state.SkipWithError("an exported file does not hold the contacts");
    }
    state.counters["ours_ms"] = 1000 * ours / state.iterations();
    state.counters["xlwt_ms"] = 1000 * pythonJob / state.iterations();
    state.counters["ratio"] = pythonJob / ours;
    state.counters["ratio_process"] = pythonProcess / ours;
}

BENCHMARK(BM_ImportXls)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportXls)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
