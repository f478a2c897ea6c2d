// The address book's bulk work, each against a python3 script doing the same job on the same
// files, the two sides taking turns, and each side's output compared line for line:
// - `mervane-cli numbers check --file F` of 100,000 numbers with carrier, region (mobile.db)
//   and blacklist against python3 with its sqlite3 module on mobile.db (goal: ours >= 10x
//   faster, ratio python/ours);
// - `mervane-cli book list --group G` of a group of 50,000 cards against python3 reading and
//   printing the same file (ratio python/ours).
// Beside them, in process: loading the 50,000-card group through AddressBook and scanning it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addressbook/address_book.h"
#include "addressbook/card_line.h"
#include "bench/bench_support.h"
#include "bench/gbench_support.h"
#include "common/file_names.h"
#include "common/files.h"

using namespace mervane::bench;

namespace {

using namespace mervane;
namespace fs = std::filesystem;

// The count of lines in numbers.txt. The big group takes its mobiles from the first kGroupCards of
// these numbers, and the blacklist reads indices up to 199 * 97 = 19,303, so both stay inside this
// count and every blacklisted number is also in the big group.
constexpr int kCheckedNumbers = 100000;
constexpr int kGroupCards = 50000;

// Each comparison benchmark stores its means here and main prints them after all benchmarks ran; a
// benchmark that was filtered out leaves its zeros, and PrintComparison then leaves its line out.
SideMeans g_check, g_list;

// A fixed pseudo-random sequence, so every run checks the same numbers.
struct Lcg {
    // The unsigned arithmetic wraps modulo 2^64, which is the generator's modulus; shifting out 33
    // bits keeps the high 31, because the low bits of a power-of-two-modulus generator repeat with
    // short periods.
    std::uint64_t state = 20261213;
    std::uint64_t Next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    }
};

// Fills 13 fields so that loading and printing handle fairly full lines. Sex alternates with i,
// and MmsSubscription is "否" when i is divisible by 7, so i = 0 gives 女/否 and i = 1 gives 男/是; i =
// 12345 gives office phone "0531-88882345".
NameCard Card(int i, const std::string& number) {
    NameCard card;
    card.At(CardField::Name) = "联系人" + std::to_string(i);
    card.At(CardField::Mobile) = number;
    card.At(CardField::Sex) = i % 2 ? "男" : "女";
    card.At(CardField::Salutation) = "经理";
    card.At(CardField::Carrier) = "中国移动";
    card.At(CardField::Region) = "山东省济南市";
    card.At(CardField::SmsSubscription) = "是";
    card.At(CardField::MmsSubscription) = i % 7 ? "是" : "否";
    card.At(CardField::Birthday) = "1980-01-02";
    card.At(CardField::Company) = "某某科技有限公司";
    card.At(CardField::OfficeAddress) = "高新区科技路" + std::to_string(i) + "号";
    card.At(CardField::OfficePhone) = "0531-8888" + std::to_string(i % 10000);
    card.At(CardField::Email) = "user" + std::to_string(i) + "@example.com";
    return card;
}

// The program folder both sides read: the segment database, a blacklist and a big group.
struct Fixture {
    fs::path home;
    fs::path numbersFile;
    Fixture() {
        // The folder name includes the process id so two runs at once get separate folders.
        // remove_all clears what an earlier run with the same id left, and copy_file, which fails
        // when the target already exists, needs that.
        home =
            fs::temp_directory_path() / ("mervane_addressbook_bench_" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "NameCard");
        fs::create_directories(home / "DBMMSFile");
        fs::copy_file(MERVANE_MOBILE_DB, home / "DBMMSFile" / "mobile.db");
        Lcg random;
        const char* const heads[] = {"130", "133", "134", "135", "138", "139", "145", "147",
                                     "150", "153", "155", "158", "170", "180", "186", "189"};
        std::vector<std::string> numbers;
        std::string text;
        for (int i = 0; i < kCheckedNumbers; ++i) {
            std::string number;
            // kind runs from 0 to 99. Below 3 repeats an earlier number, 3 and 4 give 10 digits, 5
            // gives a service number, and the rest give 11 digits. On the first pass kinds 0 to 2
            // have nothing to repeat and fall through to the 10-digit case.
            const std::uint64_t kind = random.Next() % 100;
            if (kind < 3 && !numbers.empty()) {
                number = numbers[random.Next() % numbers.size()];  // a repeat
            } else {
                char digits[16];
                // A three-digit head followed by an eight-digit, zero-padded draw makes 11 digits:
                // "138" and 1234 give "13800001234". The 16-byte buffer holds that and the
                // terminator.
                std::snprintf(digits, sizeof digits, "%s%08llu", heads[random.Next() % 16],
                              static_cast<unsigned long long>(random.Next() % 100000000));
                number = digits;
                // A 10-digit number fails the 11-digit rule and counts as abnormal. "1065" plus 11
                // digits is 15 digits but still valid, because it starts with 106, as the Python
                // check shows.
                if (kind < 5)
                    number.pop_back();  // abnormal: 10 digits
                else if (kind < 6)
                    number = "1065" + number;  // a service number
            }
            numbers.push_back(number);
            // CR LF lines. The Python side strips spaces, tabs, CR and LF from each line and drops
            // the empty ones.
            text += number + "\r\n";
        }
        numbersFile = home / "numbers.txt";
        files::AtomicReplace(numbersFile, text);

        std::vector<NameCard> black, big;
        // 200 blacklist cards, one for every 97th number, so some checked numbers print as
        // blacklisted; the same numbers also sit in the big group.
        for (int i = 0; i < 200; ++i) black.push_back(Card(i, numbers[i * 97]));
        for (int i = 0; i < kGroupCards; ++i) big.push_back(Card(i, numbers[i]));
        WriteGroup("黑名单", black);
        WriteGroup("big", big);
        // The trailing slash gives an empty last name when Python splits on '/'. The in-process
        // benchmarks select index 1 and expect kGroupCards cards, so big stays second.
        files::AtomicReplace(home / "NameCard" / "NameCardgroup.ini",
                             "[联系组]\r\nGroup=黑名单/big/\r\n");
    }
    // As a function-local static, the fixture is destroyed at program exit, which removes the
    // whole folder.
    ~Fixture() { fs::remove_all(home); }
    // One CardLine::Format line per card, ended by CR LF as the Python scripts expect.
    void WriteGroup(const std::string& name, const std::vector<NameCard>& cards) const {
        std::string bytes;
        for (const NameCard& card : cards) bytes += CardLine::Format(card) + "\r\n";
        files::AtomicReplace(home / "NameCard" / files::FsPath(name + ".txt"), bytes);
    }
};

// Built on first use by whichever benchmark runs first, so the fixture is never built when every
// benchmark is filtered out; the language makes this first initialisation thread-safe.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The python3 side of `numbers check`: the same rules, a query of mobile.db per number, the same
// output. (This file's texts are GBK, and so is the script written from it.)
const char* const kPythonCheck = R"(# -*- coding: gbk -*-
import sqlite3, sys
home, path = sys.argv[1], sys.argv[2]
MOBILE = {'134','135','136','137','138','139','147','150','151','152','157','158','159','182','183','187','188'}
UNICOM = {'130','131','132','155','156','145','185','186'}
TELECOM = {'133','153','189','180','181'}
def carrier(n):
    h = n[:3]
    if h in MOBILE: return '中国电信' if n.startswith('1349') else '中国移动'
    if h in UNICOM: return '中国联通'
    if h in TELECOM: return '中国电信'
    return '未知'
def cut(b, limit):
    i = 0
    while i < len(b):
        step = 2 if 0x81 <= b[i] <= 0xFE and i + 1 < len(b) else 1
        if i + step > limit: break
        i += step
    return b[:i]
def province(r):
    if not r: return '未知'
    i = r.find('省')
    if i >= 0: return r[:i + 1]
    for p in ('内蒙古', '广西', '宁夏', '新疆', '西藏', '香港', '澳门'):
        if r.startswith(p): return p
    for c in ('北京', '天津', '上海', '重庆'):
        if r.startswith(c): return c + '市'
    return r
def fields(line):
    line = line.rstrip(b'\r')
    if line.startswith(b"'"): line = line[1:]
    return [f.strip(b' \t') for f in line.split(b"'")[:15]]
black = set()
ini = open(home + '/NameCard/NameCardgroup.ini', 'rb').read().decode('gbk')
groups = ini.split('Group=', 1)[1].split('\r\n', 1)[0].split('/')
if '黑名单' in groups:
    for line in open(home + '/NameCard/黑名单.txt', 'rb').read().split(b'\n'):
        f = fields(line)
        if len(f) > 1 and f[0] and f[1]: black.add(f[1].decode('gbk'))
numbers = [l.strip(' \t\r\n') for l in open(path, encoding='utf-8-sig')]
numbers = [n for n in numbers if n]
db = sqlite3.connect('file:' + home + '/DBMMSFile/mobile.db?mode=ro', uri=True)
db.text_factory = bytes
cur = db.cursor()
valid = [len(n) == 11 or n.startswith('106') or n.startswith('100') for n in numbers]
seen = {}
for i, n in enumerate(numbers):
    if valid[i]: seen.setdefault(n, []).append(i)
out = []
carriers, provinces = {}, {}
for i, n in enumerate(numbers):
    c = carrier(n)
    row = cur.execute('SELECT city FROM list WHERE num=?', (n[:7],)).fetchone()
    r = cut(row[0], 16).decode('gbk') if row else '未知'
    if not valid[i]: v = '异常'
    else:
        v = '重复' if len(seen[n]) > 1 else '正常'
        carriers[c] = carriers.get(c, 0) + 1
        p = province(r)
        provinces[p] = provinces.get(p, 0) + 1
    out.append('number: %s\t%s\t%s\t%s\t%s' % (n, v, c, r, 'blacklisted' if n in black else ''))
for n, rows in sorted(((n, r) for n, r in seen.items() if len(r) > 1), key=lambda x: x[1][0]):
    out.append('repeat: %s\t%s' % (n, ','.join(str(r + 1) for r in rows)))
out.append('valid: %d' % sum(valid))
out.append('abnormal: %d' % (len(numbers) - sum(valid)))
out.append('repeated: %d' % sum(len(r) for r in seen.values() if len(r) > 1))
out.append('blacklisted: %d' % sum(1 for n in numbers if n in black))
out.append('overlong: %d' % sum(1 for n in numbers if len(n) > 19))
for name, table in (('carrier', carriers), ('region', provinces)):
    for k, count in sorted(table.items(), key=lambda x: (-x[1], x[0].encode('gbk'))):
        out.append('%s: %s\t%d' % (name, k, count))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)";

// The python3 side of `book list`: the group file read and printed as the card lines hold it.
const char* const kPythonList = R"(# -*- coding: gbk -*-
import sys
LIMITS = [15, 19, 3, 12, 10, 63, 127, 19, 19, 6, 63, 8, 32, 3, 3]
def cut(b, limit):
    if len(b) <= limit: return b
    i = 0
    while i < len(b):
        step = 2 if 0x81 <= b[i] <= 0xFE and i + 1 < len(b) else 1
        if i + step > limit: break
        i += step
    return b[:i]
ini = open(sys.argv[1] + '/NameCard/NameCardgroup.ini', 'rb').read().decode('gbk')
groups = ini.split('Group=', 1)[1].split('\r\n', 1)[0].split('/')
group = sys.argv[2]
out = []
for line in open(sys.argv[1] + '/NameCard/' + group + '.txt', 'rb').read().split(b'\n'):
    line = line.rstrip(b'\r')
    if line.startswith(b"'"): line = line[1:]
    f = [cut(p.lstrip(b' \t').rstrip(b' \t\r'), LIMITS[i]) for i, p in enumerate(line.split(b"'")[:15])]
    f += [b''] * (15 - len(f))
    if not f[0] or not f[1]: continue
    for k in (13, 14):
        if not f[k]: f[k] = '是'.encode('gbk')
    out.append('card: ' + '\t'.join(x.decode('gbk') for x in f))
out.append('count: %d' % (len(out)))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)";

// Rewritten on each call. Binary mode keeps the GBK bytes of the raw string as they are, and the
// temporary stream closes at the end of the statement, so the script is complete before Python
// starts.
fs::path WriteScript(const char* name, const char* text) {
    const fs::path script = Shared().home / name;
    std::ofstream(script, std::ios::binary) << text;
    return script;
}

// Our CLI gets the folder through --home, Python gets it as argv[1]; both read the same numbers
// file.
void NumbersCheck(benchmark::State& state) {
    const Fixture& fixture = Shared();
    const fs::path script = WriteScript("check.py", kPythonCheck);
    g_check = CompareCommands(
        state,
        {MERVANE_CLI, "--home", fixture.home.string(), "numbers", "check", "--file",
         fixture.numbersFile.string()},
        {"/usr/bin/python3", script.string(), fixture.home.string(), fixture.numbersFile.string()},
        fixture.home);
}

// Both sides name the group "big", the file WriteGroup wrote.
void BookList(benchmark::State& state) {
    const Fixture& fixture = Shared();
    const fs::path script = WriteScript("list.py", kPythonList);
    g_list = CompareCommands(
        state, {MERVANE_CLI, "--home", fixture.home.string(), "book", "list", "--group", "big"},
        {"/usr/bin/python3", script.string(), fixture.home.string(), "big"}, fixture.home);
}

// LoadGroupList runs once outside the loop, so each iteration times only SelectGroup. The size
// check makes sure a failed or empty load is reported, not timed.
void LoadGroupInProcess(benchmark::State& state) {
    AddressBook book(Shared().home);
    book.LoadGroupList();
    for (auto _ : state) {
        if (!book.SelectGroup(1) || book.Cards().Size() != kGroupCards)
            state.SkipWithError("the group did not load");
    }
}

// DoNotOptimize keeps the scan's result alive so the work is not dropped; the group is loaded
// once, before timing.
void ScanGroupInProcess(benchmark::State& state) {
    AddressBook book(Shared().home);
    book.LoadGroupList();
    book.SelectGroup(1);
    for (auto _ : state) benchmark::DoNotOptimize(book.Cards().Scan());
}

// A fixed nine iterations, since each one runs two whole programs. With UseManualTime, Google
// Benchmark reports only the times given through SetIterationTime, not the loop's own clock.
BENCHMARK(NumbersCheck)->Iterations(9)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BookList)->Iterations(9)->Unit(benchmark::kMillisecond)->UseManualTime();
// The in-process benchmarks let the library pick the iteration count.
BENCHMARK(LoadGroupInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanGroupInProcess)->Unit(benchmark::kMillisecond);

}  // namespace

// A failed run ends with status 1 and prints no comparison.
int main(int argc, char** argv) {
    if (!RunBenchmarks(argc, argv)) return 1;
    // PeerOverOurs prints python/ours: ours 120 ms against Python's 1,500 ms prints 12.5, which
    // meets the goal of 10.
    PrintComparison(
        "numbers check of 100,000: mervane-cli %.1f ms, python3+sqlite3 %.1f ms, "
        "python/ours %.1f (goal >= 10)\n",
        g_check, Ratio::PeerOverOurs);
    PrintComparison(
        "group of 50,000 cards: mervane-cli book list %.1f ms, python3 %.1f ms, "
        "python/ours %.1f\n",
        g_list, Ratio::PeerOverOurs);
    return 0;
}
