/*
 * Translates the text of one mission into the bytes of its file. Run first gathers register names,
 * labels and statements line by line; as a jump may name a label that comes later, no bytes are
 * made until the whole text is read. CheckSetUp then tests how the mission begins, and Emit goes
 * over the statements twice, once to fix their offsets and once to write them. The first error
 * ends the work and is reported with its line. The opcode table serves both the assembler and the
 * lookup functions at the end.
 */
#include "MissionAssembler.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>

#include "common/GameTime.h"
#include "fleet/MissionRun.h"

namespace {

// Opcode names: the stop forms, the queries, arithmetic and jumps, then the actions.
const std::pair<const char*, int> kOpcodes[] = {
    {"waituntil", 0},
    {"money", 1},
    {"days", 2},
    {"countships", 3},
    {"humantrader", 4},
    {"tick", 5},
    {"daysahead", 6},
    {"hometown", 7},
    {"localplayer", 8},
    {"mix", 9},
    {"set", 10},
    {"add", 11},
    {"sub", 12},
    {"mul", 13},
    {"div", 14},
    {"bandships", 15},
    {"warship", 16},
    {"familyname", 17},
    {"firstname", 18},
    {"ismale", 19},
    {"ranklevel", 20},
    {"socialrank", 21},
    {"eventword", 22},
    {"jlt", 23},
    {"jle", 24},
    {"jeq", 25},
    {"jne", 26},
    {"jge", 27},
    {"jgt", 28},
    {"jump", 29},
    {"shiptown", 30},
    {"shipnearpoint", 31},
    {"nextshipname", 32},
    {"picktown", 33},
    {"pick100", 34},
    {"pickfirstname", 35},
    {"pickfamilyname", 36},
    {"hasmissionletter", 37},
    {"shipinportwith", 38},
    {"shipatseawith", 39},
    {"shipowner", 40},
    {"townorder", 41},
    {"shipintown", 42},
    {"roomiestship", 43},
    {"checkshipletter", 44},
    {"companyvalue", 45},
    {"standing", 46},
    {"scarcegoodorder", 47},
    {"stockthreshold", 48},
    {"penalty", 49},
    {"shipoutside", 50},
    {"convoyleader", 51},
    {"population", 52},
    {"lordsactivity", 53},
    {"usableship", 54},
    {"announce", 55},
    {"haskontor", 56},
    {"sink", 234},
    {"setcrew", 235},
    {"plague", 236},
    {"fire", 237},
    {"kontorgoods", 238},
    {"finish", 239},
    {"removetargetletters", 240},
    {"passengers", 241},
    {"passengerflag", 242},
    {"readiness", 243},
    {"shipgoods", 244},
    {"message", 245},
    {"pointletter", 246},
    {"letter", 247},
    {"addmoney", 248},
    {"pirateattack", 249},
    {"siege", 250},
    {"badharvest", 251},
    {"traveller", 252},
    {"wait", 253},
    {"repeat", 254},
    {"end", 255},
};

// These must agree with the numbers in kOpcodes. wait, repeat and end are the three highest
// opcodes, so CheckSetUp can test for them with a single comparison against kWait.
constexpr int kWaitUntil = 0;
constexpr int kSetRegister = 10;
constexpr int kShipOutside = 50;
constexpr int kWait = 253;
// A register operand is one byte, which can tell 256 registers apart, 0 to 255.
constexpr int kMostRegisters = 256;
constexpr int kMostSetUp = 255;
// The earliest start of a game: 1 January of the first year a new game can begin in.
constexpr uint32_t kEarliestGameTick = 1300u * kDaysPerYear * kTicksPerDay;

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// quoted keeps a text apart from a word with the same characters: "5" in quotes is never taken as
// a number operand. It also lets an empty text count as an operand.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into words and quoted texts; a ';' outside a text ends it.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ';')
            break;
        // Commas separate just as blanks do, so "set a, 5" and "set a 5" give the same three
        // tokens.
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            // Within the quotes a semicolon, comma or blank is an ordinary character. The text
            // must close on the same line, as only one line is passed in.
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    // A backslash at the very end of the line leaves closed false, so it is
                    // reported as a missing quote.
                    if (i >= line.size())
                        break;
                    const char e = line[i++];
                    if (e == 'n')
                        t.text += '\n';
                    else if (e == '"' || e == '\\')
                        t.text += e;
                    else
                        return (why = std::string("unknown escape \\") + e + " in a text", false);
                    continue;
                }
                t.text += d;
            }
            if (!closed)
                return (why = "a text without its closing quote", false);
        } else {
            // A word also ends at a quote, so a text may follow it without a blank. The first
            // character is none of these ends, so at least one is taken and the outer loop moves
            // on.
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != ';' &&
                   line[i] != ',' && line[i] != '"')
                t.text += line[i++];
        }
        tokens.push_back(std::move(t));
    }
    return true;
}

std::optional<int64_t> ParseNumber(const std::string& s) {
    if (s.empty())
        return std::nullopt;
    size_t used = 0;
    int64_t v = 0;
    try {
        // Base 0 lets the prefix choose the base: 16, 0x10 and 020 all give 16. stoll throws when
        // there are no digits or the value does not fit, and both cases become an empty result.
        v = std::stoll(s, &used, 0);
    } catch (...) {
        return std::nullopt;
    }
    // Refuses trailing characters, such as the x in 12x, which stoll would silently leave over.
    if (used != s.size())
        return std::nullopt;
    return v;
}

// Operands stay as tokens until Emit, because registers and labels may be declared further down.
// offset is valid only after Emit's first pass.
struct Statement {
    int line = 0;
    int opcode = 0;
    std::vector<Token> operands;
    uint32_t offset = 0;  // in the file
};

class Assembler {
public:
    // Keeps references to both arguments, so they must outlive the object. Names, labels and
    // statements pile up in the members; use a new Assembler for each text.
    Assembler(const std::string& shown, SourceError& error) : m_shown(shown), m_error(error) {}

    bool Run(const std::string& text, AssembledMission& out, std::vector<std::string>* warnings) {
        int lineNo = 0;
        size_t start = 0;
        // The comparison includes the end, so a text without a final line break still has its last
        // line read, and an empty text counts as one empty line. After the last line start is size
        // + 1, which ends the loop.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            ++lineNo;
            if (!Line(lineNo, line))
                return false;
            start = end + 1;
        }
        if (!m_haveHeader)
            return m_error.Set(m_shown, 0, "no \"mission <number> <letter>\" line");
        if (m_statements.empty())
            return m_error.Set(m_shown, 0, "no statements");
        // Labels still waiting here stand after the last statement, so there is no index they
        // could be given.
        for (const auto& [label, line] : m_pendingLabels)
            return m_error.Set(m_shown, line, "label '" + label + "' marks no statement");
        // Emit fills out only as its last step, so out is unchanged after any error.
        return CheckSetUp(warnings) && Emit(out);
    }

private:
    bool Fail(int line, std::string what) { return m_error.Set(m_shown, line, std::move(what)); }

    bool Line(int lineNo, const std::string& line) {
        std::vector<Token> tokens;
        std::string why;
        if (!Tokenize(line, tokens, why))
            return Fail(lineNo, why);
        // Labels, possibly several, before a statement on the same line.
        while (!tokens.empty() && !tokens[0].quoted && tokens[0].text.size() > 1 &&
               tokens[0].text.back() == ':') {
            // Labels keep their case, unlike opcodes: Start and start are two labels. Both maps
            // are searched, since a label may be bound already or still be waiting for its
            // statement.
            std::string label = tokens[0].text.substr(0, tokens[0].text.size() - 1);
            if (m_labels.count(label) || m_pendingLabels.count(label))
                return Fail(lineNo, "label '" + label + "' is given twice");
            if (!ValidName(label))
                return Fail(lineNo, "'" + label + "' is no label name");
            m_pendingLabels.emplace(label, lineNo);
            tokens.erase(tokens.begin());
        }
        // Empty lines and comments end here, and so does a line with only labels; those stay
        // pending for the next statement.
        if (tokens.empty())
            return true;
        if (tokens[0].quoted)
            return Fail(lineNo, "a line begins with a text");
        const std::string word = Lower(tokens[0].text);
        if (word == "mission")
            return Header(lineNo, tokens);
        // Tested before the header check, so registers may be declared above the mission line, and
        // also between statements.
        if (word == "registers")
            return Registers(lineNo, tokens);
        if (!m_haveHeader)
            return Fail(lineNo, "statements before the \"mission\" line");
        const int opcode = MissionOpcodeByName(word);
        if (opcode < 0)
            return Fail(lineNo, "unknown opcode '" + tokens[0].text + "'");
        Statement s;
        s.line = lineNo;
        s.opcode = opcode;
        s.operands.assign(tokens.begin() + 1, tokens.end());
        // The statement is not stored yet, so the current size is the index it will get: with
        // three statements before it, each pending label becomes 3. This has to happen before
        // push_back.
        for (const auto& pending : m_pendingLabels)
            m_labels.emplace(pending.first, static_cast<uint32_t>(m_statements.size()));
        m_pendingLabels.clear();
        m_statements.push_back(std::move(s));
        return true;
    }

    static bool ValidName(const std::string& s) {
        // A leading digit is refused so that a name cannot be mistaken for a number.
        if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
            return false;
        for (char c : s)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                return false;
        return true;
    }

    bool Header(int lineNo, const std::vector<Token>& tokens) {
        if (m_haveHeader)
            return Fail(lineNo, "a second \"mission\" line");
        if (!m_statements.empty())
            return Fail(lineNo, "the \"mission\" line must come first");
        if (tokens.size() != 3 || tokens[1].quoted || tokens[2].quoted)
            return Fail(lineNo, "expected \"mission <number> <letter>\"");
        const auto number = ParseNumber(tokens[1].text);
        if (!number || *number < 0 || *number > 65535)
            return Fail(lineNo, "the mission number must be 0..65535");
        const std::string letter = Lower(tokens[2].text);
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
            return Fail(lineNo, "the mission letter must be one letter");
        // The range check above makes this cast lossless. The letter is kept in lower case, and so
        // appears that way in the file name.
        m_number = static_cast<uint16_t>(*number);
        m_letter = letter[0];
        m_haveHeader = true;
        return true;
    }

    bool Registers(int lineNo, const std::vector<Token>& tokens) {
        // Numbers are given in order of declaration and carry on over several lines: "registers a
        // b" followed by "registers c" gives 0, 1 and 2. The first one, register 0, cannot be used
        // inside texts, see Text.
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string& name = tokens[i].text;
            if (tokens[i].quoted || !ValidName(name))
                return Fail(lineNo, "'" + name + "' is no register name");
            if (m_registerNames.count(name))
                return Fail(lineNo, "register '" + name + "' is named twice");
            if (m_registerCount >= kMostRegisters)
                return Fail(lineNo, "more than 256 registers");
            m_registerNames.emplace(name, m_registerCount++);
        }
        return true;
    }

    // A register operand: a declared name, or rN below the count.
    bool Register(int lineNo, const Token& t, uint8_t& out) {
        if (!t.quoted) {
            // Declared names come first, so a register named r5 means that register and not number
            // 5.
            const auto it = m_registerNames.find(t.text);
            if (it != m_registerNames.end()) {
                out = static_cast<uint8_t>(it->second);
                return true;
            }
            if (t.text.size() > 1 && (t.text[0] == 'r' || t.text[0] == 'R')) {
                const auto n = ParseNumber(t.text.substr(1));
                // The count never exceeds 256, so a number below it fits the byte. A word such as
                // rate, whose rest is no number, falls through to the general message.
                if (n && *n >= 0 && *n < m_registerCount) {
                    out = static_cast<uint8_t>(*n);
                    return true;
                }
                if (n)
                    return Fail(lineNo, "register " + t.text + " is not below the register count " +
                                            std::to_string(m_registerCount));
            }
        }
        return Fail(lineNo, "'" + t.text + "' is no register");
    }

    // The layout of a statement's operands, opcode 50's listed registers included.
    bool Layout(const Statement& s, std::string& layout) {
        // The layout has one letter per operand: R a register, B a byte, L a 32-bit number, T a
        // jump target and X one or more texts; an underscore is an unused byte without an operand.
        const char* base = MissionOperandLayout(static_cast<uint8_t>(s.opcode));
        if (!base)
            return Fail(s.line, "opcode " + std::to_string(s.opcode) + " has no meaning");
        layout = base;
        if (s.opcode == kShipOutside) {
            if (s.operands.empty())
                return Fail(s.line, "shipoutside needs its count");
            const auto n = ParseNumber(s.operands[0].text);
            if (!n || *n < 0 || *n > 255)
                return Fail(s.line, "shipoutside's count must be 0..255");
            // The count is itself the first operand; a count of 3 adds RRR, so three registers
            // must be listed after it.
            layout.append(static_cast<size_t>(*n), 'R');
        }
        return true;
    }

    // Bytes of a statement without its texts (their offsets are filled in later); the size of
    // its texts.
    bool Size(const Statement& s, uint32_t& size, uint32_t& textSize) {
        std::string layout;
        if (!Layout(s, layout))
            return false;
        // Starts at 1 for the opcode byte. A layout of RT, for example, gives 1 + 1 + 2 = 4 bytes.
        size = 1;
        textSize = 0;
        size_t k = 0;
        for (char kind : layout) {
            if (kind == '_') {
                ++size;  // an unused byte
                continue;
            }
            if (k >= s.operands.size())
                return Fail(s.line, "too few operands for " + Name(s.opcode));
            size += kind == 'T' ? 2 : kind == 'L' || kind == 'X' ? 4 : 1;
            if (kind == 'X') {
                if (!s.operands[k].quoted)
                    return Fail(s.line, "a text operand must be quoted");
                // An X takes all quoted operands in a row but only one 4-byte offset. Each text is
                // counted as written plus its closing zero byte; that is an upper bound, since an
                // insert has at least three characters and shrinks to one byte.
                while (k < s.operands.size() && s.operands[k].quoted)
                    textSize += static_cast<uint32_t>(s.operands[k++].text.size()) + 1;
                continue;
            }
            if (s.operands[k].quoted)
                return Fail(s.line, "a text where " + Name(s.opcode) + " takes no text");
            ++k;
        }
        // Together with the test for too few operands this lets Emit index the operands without
        // checking again.
        if (k != s.operands.size())
            return Fail(s.line, "too many operands for " + Name(s.opcode));
        return true;
    }

    static std::string Name(int opcode) {
        for (const auto& [name, code] : kOpcodes)
            if (code == opcode)
                return name;
        return std::to_string(opcode);
    }

    // A text with its {register} and {#byte} inserts resolved.
    bool Text(int lineNo, const std::string& in, std::string& out) {
        // Each insert becomes one byte: {#10} the byte 10, and a register name the register's
        // number. This runs only in Emit, when all registers are known.
        out.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '{') {
                out += in[i];
                continue;
            }
            const size_t close = in.find('}', i);
            if (close == std::string::npos)
                return Fail(lineNo, "a '{' in a text without its '}'");
            const std::string inner = in.substr(i + 1, close - i - 1);
            uint8_t byte = 0;
            if (!inner.empty() && inner[0] == '#') {
                const auto n = ParseNumber(inner.substr(1));
                if (!n || *n < 1 || *n > 255)
                    return Fail(lineNo, "{#" + inner.substr(1) + "} must be a byte 1..255");
                byte = static_cast<uint8_t>(*n);
            } else {
                // The part between the braces is looked up as it stands, so blanks inside them
                // make the name unknown.
                if (!Register(lineNo, Token{inner, false}, byte))
                    return false;
                if (byte == 0)
                    return Fail(lineNo, "register 0 cannot be named in a text (its byte would end it)");
            }
            out += static_cast<char>(byte);
            // The loop's own increment then steps past the closing brace.
            i = close;
        }
        return true;
    }

    bool CheckSetUp(std::vector<std::string>* warnings) {
        // The set-up is the unbroken run of set statements at the beginning; k ends up at the
        // first statement that is something else.
        size_t k = 0;
        while (k < m_statements.size() && m_statements[k].opcode == kSetRegister)
            ++k;
        // Index 255 is the 256th set statement, the first one too many, so its line is reported.
        if (k > kMostSetUp)
            return Fail(m_statements[kMostSetUp].line, "the set-up holds more than 255 register literals");
        // back() is valid because Run has already refused a text without statements.
        if (k == m_statements.size())
            return Fail(m_statements.back().line, "the set-up ends without a stop form");
        const Statement& stop = m_statements[k];
        if (stop.opcode != kWaitUntil && stop.opcode < kWait)
            return Fail(stop.line,
                        "the set-up must end with waituntil, wait, repeat or end, not " + Name(stop.opcode));
        // Only a warning: the mission is still assembled. The caller may pass null for warnings,
        // and a waituntil without operands is left for Size to report.
        if (stop.opcode == kWaitUntil && warnings && !stop.operands.empty()) {
            // The start tick as the set-up leaves it: the last literal written to that register.
            std::optional<int64_t> start;
            for (size_t i = 0; i < k; ++i)
                if (m_statements[i].operands.size() == 2 &&
                    m_statements[i].operands[0].text == stop.operands[0].text)
                    start = ParseNumber(m_statements[i].operands[1].text);
            if (!start || static_cast<uint32_t>(*start) - 256u < kEarliestGameTick)
                warnings->push_back(m_shown + ":" + std::to_string(stop.line) +
                                    ": the start tick lies less than a day after the earliest game start; "
                                    "the mission list drops such a mission");
        }
        return true;
    }

    bool Emit(AssembledMission& out) {
        // Offsets: statements from byte 8 (after n, r and the four reserved bytes), texts after
        // all statements, the area padded to whole 4-byte units.
        uint32_t at = 8;
        std::vector<uint32_t> textSizes(m_statements.size());
        // First pass: sizes only. All offsets must be known before writing, because the texts
        // begin where the last statement ends.
        for (size_t i = 0; i < m_statements.size(); ++i) {
            uint32_t size = 0;
            if (!Size(m_statements[i], size, textSizes[i]))
                return false;
            m_statements[i].offset = at;
            at += size;
        }
        uint32_t textAt = at;
        for (uint32_t t : textSizes)
            at += t;
        // The area leaves out the first four bytes and is rounded up to whole units: with at = 21
        // there are 17 bytes, which become 20, or 5 units. The unit count must fit the 16-bit
        // field at the start of the file.
        const uint32_t area = (at - 4 + 3) / 4 * 4;
        if (area / 4 > 0xFFFF)
            return Fail(0, "the statement area is larger than 65535 units");
        // The zero fill matters: it supplies the reserved bytes, the zero that ends each text and
        // the padding.
        std::vector<uint8_t> bytes(4 + area, 0);
        // Low byte first, so 0x1234 is stored as 34 12; put32 builds on this and puts the low half
        // first.
        auto put16 = [&](uint32_t o, uint32_t v) {
            bytes[o] = static_cast<uint8_t>(v);
            bytes[o + 1] = static_cast<uint8_t>(v >> 8);
        };
        auto put32 = [&](uint32_t o, uint32_t v) {
            put16(o, v & 0xFFFF);
            put16(o + 2, v >> 16);
        };
        put16(0, area / 4);
        put16(2, m_registerCount);
        for (size_t i = 0; i < m_statements.size(); ++i) {
            const Statement& s = m_statements[i];
            std::string layout;
            // The result can be ignored, as Size called Layout for the same statement in the first
            // pass and it succeeded.
            Layout(s, layout);
            uint32_t o = s.offset;
            bytes[o++] = static_cast<uint8_t>(s.opcode);
            size_t k = 0;
            for (char kind : layout) {
                if (kind == '_') {
                    bytes[o++] = 0;
                    continue;
                }
                const Token& t = s.operands[k];
                switch (kind) {
                case 'R': {
                    uint8_t r = 0;
                    if (!Register(s.line, t, r))
                        return false;
                    bytes[o++] = r;
                    ++k;
                    break;
                }
                case 'B': {
                    const auto n = ParseNumber(t.text);
                    if (!n || *n < 0 || *n > 255)
                        return Fail(s.line, "'" + t.text + "' is no byte (0..255)");
                    bytes[o++] = static_cast<uint8_t>(*n);
                    ++k;
                    break;
                }
                case 'L': {
                    const auto n = ParseNumber(t.text);
                    // Accepts signed and unsigned writing alike: -1 and 4294967295 both give four
                    // bytes of 255.
                    if (!n || *n < INT32_MIN || *n > UINT32_MAX)
                        return Fail(s.line, "'" + t.text + "' is no 32-bit number");
                    put32(o, static_cast<uint32_t>(*n));
                    o += 4;
                    ++k;
                    break;
                }
                case 'T': {
                    const auto it = m_labels.find(t.text);
                    if (it == m_labels.end())
                        return Fail(s.line, "jump to a missing label '" + t.text + "'");
                    // A jump stores the index of the target statement, not its byte offset. The
                    // table at the end of the file leads from the index to the offset.
                    put16(o, it->second);
                    o += 2;
                    ++k;
                    break;
                }
                case 'X': {
                    // Only the first text's offset, counted from the start of the file, is stored.
                    // The others follow directly behind it, each after the zero byte of the one
                    // before.
                    put32(o, textAt);
                    o += 4;
                    while (k < s.operands.size() && s.operands[k].quoted) {
                        std::string text;
                        if (!Text(s.line, s.operands[k].text, text))
                            return false;
                        // A zero byte in the source text itself would get this far; it would cut
                        // the text short and shift the ones after it.
                        if (text.find('\0') != std::string::npos)
                            return Fail(s.line, "a text holds a zero byte");
                        std::copy(text.begin(), text.end(), bytes.begin() + textAt);
                        // Moves on by the resolved length, not the reserved one. "Hello {name}"
                        // reserves 13 bytes but uses 8, so the next text lies closer and the rest
                        // stays zero at the end.
                        textAt += static_cast<uint32_t>(text.size()) + 1;
                        ++k;
                    }
                    break;
                }
                default: break;
                }
            }
        }
        // The table of statement offsets, four bytes each, follows the area and is not part of its
        // unit count. put32 reaches bytes by reference and index, so it still works after resize
        // has moved the storage.
        for (const Statement& s : m_statements) {
            const size_t o = bytes.size();
            bytes.resize(o + 4);
            put32(static_cast<uint32_t>(o), s.offset);
        }
        out.number = m_number;
        out.letter = m_letter;
        out.registers = m_registerCount;
        out.statements = static_cast<uint32_t>(m_statements.size());
        out.bytes = std::move(bytes);
        return true;
    }

    const std::string& m_shown;
    SourceError& m_error;
    bool m_haveHeader = false;
    uint16_t m_number = 0;
    char m_letter = 0;
    uint32_t m_registerCount = 0;
    std::map<std::string, uint32_t> m_registerNames;
    // From label to statement index, while m_pendingLabels goes from label to source line, which
    // is needed only for the message about a label that marks nothing.
    std::map<std::string, uint32_t> m_labels;
    std::map<std::string, int> m_pendingLabels;
    std::vector<Statement> m_statements;
};

}  // namespace

std::string AssembledMission::FileName() const {
    char name[32];
    // Number 12 with letter a gives missions/000012_a.kvm. The zeros make names sort by number,
    // and the longest name still fits the 32 characters.
    std::snprintf(name, sizeof name, "missions/%06u_%c.kvm", static_cast<unsigned>(number), letter);
    return name;
}

// Ignores case on both sides. Unknown names give -1 and not 0, because 0 is the opcode of
// waituntil.
int MissionOpcodeByName(const std::string& name) {
    const std::string lower = Lower(name);
    for (const auto& [n, code] : kOpcodes)
        if (Lower(n) == lower)
            return code;
    return -1;
}

std::vector<std::pair<std::string, int>> MissionOpcodeNames() {
    std::vector<std::pair<std::string, int>> names;
    for (const auto& [n, code] : kOpcodes)
        names.emplace_back(Lower(n), code);
    return names;
}

bool AssembleMission(const std::string& shown, const std::string& text, AssembledMission& out,
                     SourceError& error, std::vector<std::string>* warnings) {
    // A new Assembler for each call, so nothing carries over from one mission to the next.
    // Warnings are added to the caller's list without clearing it, and may be there even if Emit
    // fails afterwards.
    Assembler assembler(shown, error);
    return assembler.Run(text, out, warnings);
}
