#include "common/ini.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/gbk.h"
#include "common/numbers.h"

namespace mervane {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// The name of a section header line ("[name]" with blanks tolerated around the name and the
// brackets), or nullopt when the line is not one. The last ']' closes the name; a ']' that is
// the trail byte of a double-byte character does not count.
std::optional<std::string_view> SectionName(std::string_view text) {
    std::string_view t = gbk::TrimLeft(text);
    if (t.empty() || t[0] != '[') return std::nullopt;
    std::size_t close = std::string_view::npos;
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (gbk::IsLeadByte(static_cast<unsigned char>(t[i])) && i + 1 < t.size())
            ++i;
        else if (t[i] == ']')
            close = i;
    }
    if (close == std::string_view::npos) return std::nullopt;
    return TrimBlanks(t.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// "key=value" with both sides trimmed; comment lines (';') and lines without '=' are not keys.
std::optional<KeyLine> ParseKeyLine(std::string_view text) {
    std::string_view t = gbk::TrimLeft(text);
    if (t.empty() || t[0] == ';') return std::nullopt;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{TrimBlanks(t.substr(0, eq)), TrimBlanks(t.substr(eq + 1))};
}

// The profile functions drop one pair of matching quotes around a value.
std::string_view StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

// The parsed file: every line kept as it was, grouped by section, with the key names of each
// section indexed so that lookups and appends stay constant-time in large sections. Lines are
// slices of one text buffer (the file as read, plus every line written since), so a large
// batch costs no allocation per line.
struct IniFile::Document {
    enum Eol : uint8_t { kNone, kLf, kCrLf };
    struct Line {
        uint32_t offset = 0;
        uint32_t length = 0;
        Eol eol = kNone;
    };

    // Open addressing over the body lines of one section; the key names are read from the
    // lines themselves and compared without regard to ASCII case.
    class KeyIndex {
    public:
        template <class KeyOf>
        std::ptrdiff_t Find(std::string_view key, uint32_t hash, KeyOf keyOf) const {
            if (m_slots.empty()) return -1;
            std::size_t mask = m_slots.size() - 1;
            for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
                const Slot& slot = m_slots[i];
                if (slot.line == 0) return -1;
                if (slot.hash == hash && gbk::EqualsNoCaseAscii(keyOf(slot.line - 1), key))
                    return slot.line - 1;
            }
        }
        // The caller has made sure the key is not there yet.
        void Add(uint32_t hash, uint32_t line) {
            if ((m_count + 1) * 2 > m_slots.size()) Grow();
            Place(hash, line + 1);
            ++m_count;
        }

    private:
        struct Slot {
            uint32_t hash = 0;
            uint32_t line = 0;  // body index + 1; 0 = empty
        };
        void Place(uint32_t hash, uint32_t line) {
            std::size_t mask = m_slots.size() - 1;
            std::size_t i = hash & mask;
            while (m_slots[i].line != 0) i = (i + 1) & mask;
            m_slots[i] = Slot{hash, line};
        }
        void Grow() {
            std::vector<Slot> old = std::move(m_slots);
            m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
            for (const Slot& slot : old)
                if (slot.line != 0) Place(slot.hash, slot.line);
        }
        std::vector<Slot> m_slots;
        std::size_t m_count = 0;
    };

    struct Section {
        Line header;
        std::vector<Line> body;
        KeyIndex keys;
        std::ptrdiff_t lastKey = -1;  // body index of the last key line
    };

    std::string text;            // the bytes every line points into
    std::vector<Line> preamble;  // lines before the first section
    std::vector<Section> sections;
    std::unordered_map<std::string, std::size_t> index;  // folded name -> first section
    // The section of the last Set, as the caller spelt it: a batch usually writes one section
    // many times.
    std::string lastSection;
    bool haveLastSection = false;
    std::size_t lastSectionIndex = 0;

    static uint32_t Hash(std::string_view name) {
        uint32_t h = 2166136261u;  // FNV-1a over the case-folded name
        for (std::size_t i = 0; i < name.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(name[i]);
            if (gbk::IsLeadByte(c) && i + 1 < name.size()) {
                h = (h ^ c) * 16777619u;
                c = static_cast<unsigned char>(name[++i]);
            } else if (c >= 'A' && c <= 'Z') {
                c = static_cast<unsigned char>(c - 'A' + 'a');
            }
            h = (h ^ c) * 16777619u;
        }
        // Mix the bits: names like "PhoneNumber%d" differ only in their last bytes, and the
        // table takes the low bits.
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return h;
    }

    std::string_view View(const Line& line) const {
        return std::string_view(text).substr(line.offset, line.length);
    }

    static std::string_view EolText(Eol eol) {
        return eol == kCrLf ? std::string_view("\r\n") : eol == kLf ? "\n" : "";
    }

    Line Append(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        Line line{static_cast<uint32_t>(text.size()),
                  static_cast<uint32_t>(a.size() + b.size() + c.size()), kCrLf};
        text.append(a).append(b).append(c);
        return line;
    }

    static Document Load(const std::filesystem::path& path) {
        auto bytes = files::ReadFile(path);
        if (!bytes) return Document{};
        return Parse(std::move(*bytes));
    }

    static Document Parse(std::string bytes) {
        Document doc;
        doc.text = std::move(bytes);
        std::size_t pos = 0, size = doc.text.size();
        while (pos < size) {
            std::size_t nl = doc.text.find('\n', pos);
            Line line{static_cast<uint32_t>(pos), 0, kNone};
            std::size_t end = nl == std::string::npos ? size : nl;
            if (nl != std::string::npos) {
                if (end > pos && doc.text[end - 1] == '\r') {
                    --end;
                    line.eol = kCrLf;
                } else {
                    line.eol = kLf;
                }
                pos = nl + 1;
            } else {
                pos = size;
            }
            line.length = static_cast<uint32_t>(end - line.offset);
            doc.AddLine(line);
        }
        return doc;
    }

    auto KeyOf(const Section& s) const {
        return [this, &s](std::size_t i) { return ParseKeyLine(View(s.body[i]))->key; };
    }

    void AddLine(Line line) {
        std::string_view lineText = View(line);
        if (auto name = SectionName(lineText)) {
            index.emplace(gbk::FoldCaseAscii(*name), sections.size());
            sections.push_back(Section{line, {}, {}, -1});
            return;
        }
        if (sections.empty()) {
            preamble.push_back(line);
            return;
        }
        Section& s = sections.back();
        if (auto kv = ParseKeyLine(lineText)) {
            uint32_t h = Hash(kv->key);
            if (s.keys.Find(kv->key, h, KeyOf(s)) < 0)
                s.keys.Add(h, static_cast<uint32_t>(s.body.size()));
            s.lastKey = static_cast<std::ptrdiff_t>(s.body.size());
        }
        s.body.push_back(line);
    }

    const Line* Find(std::string_view section, std::string_view key) const {
        auto si = index.find(gbk::FoldCaseAscii(section));
        if (si == index.end()) return nullptr;
        const Section& s = sections[si->second];
        std::ptrdiff_t i = s.keys.Find(key, Hash(key), KeyOf(s));
        return i < 0 ? nullptr : &s.body[static_cast<std::size_t>(i)];
    }

    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const {
        const Line* line = Find(section, key);
        if (!line) return std::nullopt;
        return StripQuotes(ParseKeyLine(View(*line))->value);
    }

    Line* LastLine() {
        if (!sections.empty()) {
            Section& s = sections.back();
            return s.body.empty() ? &s.header : &s.body.back();
        }
        return preamble.empty() ? nullptr : &preamble.back();
    }

    // Returns true when the document changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value) {
        if (!haveLastSection || section != lastSection) {
            auto si = index.find(gbk::FoldCaseAscii(section));
            if (si == index.end()) {
                AddSection(section, key, value);
                return true;
            }
            lastSection = section;
            haveLastSection = true;
            lastSectionIndex = si->second;
        }
        return SetInSection(sections[lastSectionIndex], key, value);
    }

    void AddSection(std::string_view section, std::string_view key, std::string_view value) {
        if (Line* last = LastLine(); last && last->eol == kNone) last->eol = kCrLf;
        Section s;
        s.header = Append("[", section, "]");
        s.body.push_back(Append(key, "=", value));
        s.keys.Add(Hash(key), 0);
        s.lastKey = 0;
        lastSection = section;
        haveLastSection = true;
        lastSectionIndex = sections.size();
        index.emplace(gbk::FoldCaseAscii(section), sections.size());
        sections.push_back(std::move(s));
    }

    bool SetInSection(Section& s, std::string_view key, std::string_view value) {
        uint32_t h = Hash(key);
        std::ptrdiff_t found = s.keys.Find(key, h, KeyOf(s));
        if (found >= 0) {
            Line& line = s.body[static_cast<std::size_t>(found)];
            // The key keeps its spelling in the file; the line is rewritten without blanks.
            std::string fileKey(ParseKeyLine(View(line))->key);
            std::string_view old = View(line);
            if (line.eol != kNone && old.size() == fileKey.size() + 1 + value.size() &&
                old.substr(0, fileKey.size()) == fileKey && old[fileKey.size()] == '=' &&
                old.substr(fileKey.size() + 1) == value)
                return false;
            Eol eol = line.eol == kNone ? kCrLf : line.eol;
            line = Append(fileKey, "=", value);
            line.eol = eol;
            return true;
        }
        // New key: right after the section's last key line, before any blank or comment lines
        // that close the section.
        std::size_t at = static_cast<std::size_t>(s.lastKey + 1);
        Line& before = at == 0 ? s.header : s.body[at - 1];
        if (before.eol == kNone) before.eol = kCrLf;
        s.body.insert(s.body.begin() + static_cast<std::ptrdiff_t>(at), Append(key, "=", value));
        s.keys.Add(h, static_cast<uint32_t>(at));
        s.lastKey = static_cast<std::ptrdiff_t>(at);
        return true;
    }

    std::string Serialize() const {
        std::size_t size = 0;
        auto measure = [&](const Line& l) { size += l.length + EolText(l.eol).size(); };
        for (const Line& l : preamble) measure(l);
        for (const Section& s : sections) {
            measure(s.header);
            for (const Line& l : s.body) measure(l);
        }
        std::string out;
        out.reserve(size);
        auto put = [&](const Line& l) { out.append(View(l)).append(EolText(l.eol)); };
        for (const Line& l : preamble) put(l);
        for (const Section& s : sections) {
            put(s.header);
            for (const Line& l : s.body) put(l);
        }
        return out;
    }
};

IniFile::IniFile(std::filesystem::path path) : m_path(std::move(path)) {}

IniFile::IniFile(InMemory, std::string text)
    : m_batch(std::make_unique<Document>(Document::Parse(std::move(text)))), m_inMemory(true) {}

IniFile IniFile::FromText(std::string text) { return IniFile(InMemory{}, std::move(text)); }

std::string IniFile::Text() const {
    if (m_batch) return m_batch->Serialize();
    return Document::Load(m_path).Serialize();
}

IniFile::~IniFile() = default;

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue, std::size_t bufferSize) const {
    std::optional<Document> fresh;
    const Document* doc = m_batch.get();
    if (!doc) doc = &fresh.emplace(Document::Load(m_path));
    std::string_view value;
    if (auto found = doc->Value(section, key)) {
        value = *found;
    } else {
        // As the profile functions do, trailing spaces of the default are dropped.
        value = defaultValue;
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    }
    if (bufferSize == 0) return std::string(value);
    return gbk::Cut(value, bufferSize - 1);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    std::optional<Document> fresh;
    const Document* doc = m_batch.get();
    if (!doc) doc = &fresh.emplace(Document::Load(m_path));
    auto value = doc->Value(section, key);
    // An empty value counts as missing, as with the profile functions.
    if (!value || value->empty()) return defaultValue;
    return LeadingInt(*value);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (m_batch) {
        if (m_batch->Set(section, key, value)) m_batchDirty = true;
        return true;
    }
    Document doc = Document::Load(m_path);
    if (!doc.Set(section, key, value)) return true;
    return files::AtomicReplace(m_path, doc.Serialize());
}

bool IniFile::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

IniBatch::IniBatch(IniFile& file) : m_file(file) {
    if (m_file.m_batchDepth++ == 0 && !m_file.m_inMemory) {
        m_file.m_batch =
            std::make_unique<IniFile::Document>(IniFile::Document::Load(m_file.m_path));
        m_file.m_batchDirty = false;
    }
}

IniBatch::~IniBatch() {
    if (--m_file.m_batchDepth == 0 && !m_file.m_inMemory) {
        Commit();
        m_file.m_batch.reset();
        m_file.m_batchDirty = false;
    }
}

bool IniBatch::Commit() {
    if (m_file.m_inMemory || !m_file.m_batch || !m_file.m_batchDirty) return true;
    if (!files::AtomicReplace(m_file.m_path, m_file.m_batch->Serialize())) return false;
    m_file.m_batchDirty = false;
    return true;
}

}  // namespace mervane
