// The messaging room's bulk work as whole commands against python3 scripts doing the same job on
// the same files, the two sides taking turns and each side's output compared byte for byte:
// - `mervane-cli sms compile` of a personalised SMS from a 60,000-row .xls with five fields
//   against python3 with xlrd rendering the same template (goal: ours >= 10x faster);
// - `mervane-cli recipients load` of a 100,000-line number file against python3 with a set
//   doing the same refusals (goal: ours >= 5x faster).
// Beside them, in process, the same two jobs without the start of a process: reading the
// workbook and compiling, and loading the number file's bytes into a list.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/gbench_support.h"
#include "messaging/number_file_import.h"
#include "messaging/personal_compiler.h"
#include "messaging/personal_template.h"
#include "messaging/send_list.h"
#include "sheets/sheet_reader.h"

using namespace mervane::bench;

namespace {

namespace fs = std::filesystem;

constexpr int kSheetRows = 60000;
constexpr int kNumberLines = 100000;
constexpr const char* kPython = "/usr/bin/python3";
// The template, UTF-8 as the command line takes it (this file keeps UTF-8 literals).
constexpr const char* kTemplate =
    "#姓名#您好，#单位#提醒您：请于#日期#前缴纳#金额#元，地址：#地址#。回复TD退订##";

SideMeans g_compile, g_load;

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Writes the workbook with xlwt: phone numbers as number cells, some rows without a number,
// some numbers written with "+86"; the five fields as text and number cells.
const char* const kPythonMakeSheet = R"(# -*- coding: utf-8 -*-
import sys, xlwt
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Sheet1')
for c, name in enumerate(['手机', '姓名', '单位', '金额', '日期', '地址']):
    sheet.write(0, c, name)
units = ['市供电公司', '自来水公司', '燃气公司', '物业服务中心']
for i in range(1, int(sys.argv[2]) + 1):
    if i % 97 == 0: sheet.write(i, 0, '')
    elif i % 89 == 0: sheet.write(i, 0, '+86%d' % (13800000000 + i))
    else: sheet.write(i, 0, 13000000000 + i * 7919 % 999999937)
    sheet.write(i, 1, '联系人%d' % i)
    sheet.write(i, 2, units[i % 4])
    sheet.write(i, 3, i % 1000 + 12)
    sheet.write(i, 4, '2026-12-%02d' % (i % 28 + 1))
    sheet.write(i, 5, '高新区科技路%d号' % (i % 500))
book.save(sys.argv[1])
)";

// The python3 side of `sms compile`: the same rules, the same output lines and file.
const char* const kPythonCompile = R"(# -*- coding: utf-8 -*-
import sys, re, xlrd
tmpl, path, column, out_path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
pieces, fields, rest = [], [], tmpl
while rest:
    i = rest.find('#')
    if i < 0: pieces.append(rest); break
    pieces.append(rest[:i])
    j = rest.find('#', i + 1)
    if j < 0: break
    if j == i + 1: pieces.append('#')
    else: pieces.append(len(fields)); fields.append(rest[i + 1:j])
    rest = rest[j + 1:]
book = xlrd.open_workbook(path)
sheet = book.sheet_by_name('Sheet1')
def text(cell):
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        v = cell.value
        return str(int(v)) if v == int(v) else repr(v)
    return str(cell.value)
header = [text(c).strip().lower() for c in sheet.row(0)]
cols = [header.index(f.lower()) for f in fields]
def cut(s, limit):
    b = s.encode('gbk')
    if len(b) <= limit: return s
    return b[:limit].decode('gbk', 'ignore')
number_re = re.compile(r'^\+?[0-9]{5,19}$')
def escape(s):
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\r', '\\r').replace('\n', '\\n')
lines, skipped = [], 0
for r in range(1, sheet.nrows):
    row = sheet.row(r)
    number = text(row[column - 1]).strip(' \t\r\n') if column - 1 < len(row) else ''
    if len(number) >= 2 and number[-2] == '.': number = number[:-2]
    number = number.replace(' ', '').replace('\t', '')
    if not number or len(number) > 19 or not number_re.match(number):
        skipped += 1
        continue
    values = []
    for c in cols:
        v = text(row[c]).strip(' \t\r\n') if c < len(row) else ''
        if v.endswith('.0'): v = v[:-2]
        values.append(cut(v, 1023))
    out = ''.join(values[p] if isinstance(p, int) else p for p in pieces)
    lines.append(escape(number) + '\t' + escape(cut(out, 1399)) + '\n')
open(out_path, 'w', encoding='utf-8', newline='').write(''.join(lines))
sys.stdout.write('rows: %d\nskipped: %d\n' % (len(lines), skipped))
)";

// The python3 side of `recipients load`: the same line rules, a set of normalised numbers and
// the blacklist of the address book, the same four lines.
const char* const kPythonLoad = R"(# -*- coding: utf-8 -*-
import sys
home, path = sys.argv[1], sys.argv[2]
capacity = 200000
black = set()
for line in open(home + '/NameCard/黑名单.txt', 'rb').read().split(b'\n'):
    f = line.rstrip(b'\r').lstrip(b"'").split(b"'")
    if len(f) > 1 and f[1].strip(b' \t'): black.add(f[1].strip(b' \t').decode('gbk'))
def accept(s):
    s = s.replace(' ', '').replace('\t', '')
    d = s[1:] if s.startswith('+') else s
    return s if 5 <= len(d) <= 19 and len(s) <= 19 and d.isdigit() and d.isascii() else None
def key(s):
    if s.startswith('+86'): return s[3:]
    if s.startswith('0086'): return s[4:]
    return s
def blacklisted(n):
    k = key(n)
    return n in black or k in black or '+86' + k in black or '0086' + k in black
data = open(path, 'rb').read()
if data.startswith(b'\xef\xbb\xbf'): data = data[3:]
seen = set()
added = refused = skipped = left = count = 0
stopped = False
for raw in data.split(b'\n'):
    line = raw.strip(b' \t\r\n').decode('latin-1')
    if not line: continue
    if '-' not in line:
        n = accept(line)
        if n is None: skipped += 1; continue
        numbers, size = None, 1
    else:
        a, b = line.split('-', 1)
        if not (a.isdigit() and b.isdigit() and a.isascii() and b.isascii() and len(a) == len(b)
                and 5 <= len(a) <= 19 and int(b) >= int(a)):
            skipped += 1; continue
        size = int(b) - int(a) + 1
    if stopped or size > capacity - count:
        stopped = True; left += size; continue
    todo = [n] if '-' not in line else [str(v).zfill(len(a)) for v in range(int(a), int(b) + 1)]
    for n in todo:
        k = key(n)
        if k in seen or blacklisted(n): refused += 1; continue
        seen.add(k); count += 1; added += 1
    if count >= capacity: stopped = True
sys.stdout.write('added: %d\nrefused: %d\nskipped: %d\nfull: %s\n' % (added, refused, skipped, 'yes' if stopped else 'no'))
)";

// A fixed pseudo-random sequence, so every run loads the same numbers.
struct Lcg {
    std::uint64_t state = 20261213;
    std::uint64_t Next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    }
};

struct Fixture {
    fs::path home, sheet, numbers;
    Fixture() {
        home = fs::temp_directory_path() / ("mervane_messaging_bench_" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "NameCard");
        fs::create_directories(home / "Parameter");
        WriteText(
            home / "Parameter" / "sysconfig.ini",
            "[\xB5\xE7\xBB\xB0\xBA\xC5\xC2\xEB]\r\nMaxSelectPhoneNumber=200000\r\n");  // 电话号码
        WriteText(home / "Parameter" / "blackword.txt", "\xB7\xA8\xC2\xD6\r\n");
        WriteText(
            home / "NameCard" / "NameCardgroup.ini",
            "[\xC1\xAA\xCF\xB5\xD7\xE9]\r\nGroup=\xBA\xDA\xC3\xFB\xB5\xA5/\r\n");  // 联系组, 黑名单

        Lcg random;
        std::vector<std::string> taken;
        std::string text, black;
        for (int i = 0; i < kNumberLines; ++i) {
            const std::uint64_t kind = random.Next() % 100;
            char number[32];
            std::snprintf(number, sizeof number, "13%09llu",
                          static_cast<unsigned long long>(random.Next() % 1000000000));
            std::string line = number;
            if (kind < 3 && !taken.empty())
                line = taken[random.Next() % taken.size()];
            else if (kind < 5 && !taken.empty())
                line = "+86" + taken[random.Next() % taken.size()];
            else if (kind < 6)
                line = std::string(number) + "-" + std::to_string(std::stoull(number) + 4);
            else if (kind < 7)
                line = kind % 2 ? "010-12345678" : "1380013800a";
            else
                taken.push_back(line);
            if (i % 500 == 0) black += "'x\t'" + std::string(number) + "\r\n";
            text += line + "\r\n";
        }
        numbers = home / "numbers.txt";
        WriteText(numbers, text);
        WriteText(home / "NameCard" / "黑名单.txt", black);

        // The template as GBK for the in-process side.
        WriteText(home / "to_gbk.py",
                  "import sys\nopen(sys.argv[2], 'wb').write(sys.argv[1].encode('gbk'))\n");
        Spawn({kPython, (home / "to_gbk.py").string(), kTemplate, (home / "template.gbk").string()},
              home / "to_gbk.out");
        sheet = home / "people.xls";
        WriteText(home / "make_sheet.py", kPythonMakeSheet);
        if (Spawn({kPython, (home / "make_sheet.py").string(), sheet.string(),
                   std::to_string(kSheetRows)},
                  home / "make_sheet.out") != 0)
            std::fprintf(stderr, "the workbook could not be made\n");
    }
    ~Fixture() { fs::remove_all(home); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void CompilePersonalSms(benchmark::State& state) {
    const Fixture& f = Shared();
    const fs::path script = f.home / "compile.py";
    WriteText(script, kPythonCompile);
    const fs::path oursFile = f.home / "ours.txt", pythonFile = f.home / "python.txt";
    g_compile = CompareCommands(
        state,
        {MERVANE_CLI, "--home", f.home.string(), "sms", "compile", "--template", kTemplate,
         "--sheet", f.sheet.string(), "--phone-column", "1", "--out", oursFile.string()},
        {kPython, script.string(), kTemplate, f.sheet.string(), "1", pythonFile.string()}, f.home,
        oursFile, pythonFile);
}

void LoadNumberFile(benchmark::State& state) {
    const Fixture& f = Shared();
    const fs::path script = f.home / "load.py";
    WriteText(script, kPythonLoad);
    g_load =
        CompareCommands(state,
                        {MERVANE_CLI, "--home", f.home.string(), "recipients", "load", "--file",
                         f.numbers.string()},
                        {kPython, script.string(), f.home.string(), f.numbers.string()}, f.home);
}

void CompileInProcess(benchmark::State& state) {
    // The template in GBK, as the core holds it: the command line converts it the same way.
    const std::string gbkTemplate = ReadAll(Shared().home / "template.gbk");
    for (auto _ : state) {
        mervane::SheetReader reader;
        std::optional<mervane::Sheet> sheet;
        if (reader.Open(Shared().sheet)) sheet = reader.ReadSheet("Sheet1");
        if (!sheet) {
            state.SkipWithError("the workbook did not read");
            break;
        }
        const auto result = mervane::PersonalCompiler::Compile(
            *sheet, mervane::PersonalTemplate(gbkTemplate), {1, 1, 0});
        if (result.rows.size() + result.skipped != kSheetRows) state.SkipWithError("rows lost");
    }
}

void LoadInProcess(benchmark::State& state) {
    const std::string bytes = ReadAll(Shared().numbers);
    for (auto _ : state) {
        mervane::SendList list;
        list.Allocate(200000);
        const auto counts = mervane::NumberFileImport::Run(bytes, list);
        if (counts.added == 0) state.SkipWithError("nothing loaded");
    }
}

BENCHMARK(CompilePersonalSms)->Iterations(7)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(LoadNumberFile)->Iterations(7)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CompileInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadInProcess)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!RunBenchmarks(argc, argv)) return 1;
    PrintComparison(
        "sms compile of 60,000 rows: mervane-cli %.1f ms, python3+xlrd %.1f ms, "
        "python/ours %.1f (goal >= 10)\n",
        g_compile, Ratio::PeerOverOurs);
    PrintComparison(
        "recipients load of 100,000 lines: mervane-cli %.1f ms, python3 %.1f ms, "
        "python/ours %.1f (goal >= 5)\n",
        g_load, Ratio::PeerOverOurs);
    return 0;
}
