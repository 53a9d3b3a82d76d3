/*
 * Reads a scene from JSON text into a Scene, writes a Scene back as JSON, and turns tool names
 * into run-time classes for a snap manager. Reading has two stages: the whole text is first parsed
 * into a DOM that refuses duplicate keys, then SceneReader walks that DOM, checks the values and
 * fills the Scene. What it refuses is thrown as InputError with the source and the place, so a
 * caller gets a complete scene or none. The writer formats the keys by hand in the shapes the
 * reader accepts, so a change to one side usually needs the same change to the other.
 */
#include "host/ZemScene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/ZemHostError.h"
#include "host/ZemInputFile.h"

namespace zemsnap {

using nlohmann::json;

// New items go after the existing ones, so indices already in use stay valid; item i of other
// lands at the old size plus i. Pass a different object, because a vector may not insert a range
// of its own elements.
void Geometry::Append(const Geometry& other) {
    points.insert(points.end(), other.points.begin(), other.points.end());
    polylines.insert(polylines.end(), other.polylines.begin(), other.polylines.end());
    arcs.insert(arcs.end(), other.arcs.begin(), other.arcs.end());
}

namespace {

// Reads one scene, every error naming the source and where in it.
class SceneReader {
public:
    explicit SceneReader(std::string sourceName) : m_source(std::move(sourceName)) {}

    // Keys that are absent leave the defaults of Scene in place. The DOM keeps an object's keys
    // sorted, so when several are wrong, the one reported is the first by name and not the first
    // in the text.
    Scene Read(const std::string& text) {
        json root = Parse(text);
        if (!root.is_object()) Fail("", "a scene is a JSON object");
        Scene scene;
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string& key = it.key();
            const json& value = it.value();
            if (key == "aperture") {
                scene.aperture = Finite(value, key);
            } else if (key == "angleStep") {
                scene.angleStep = Finite(value, key);
            } else if (key == "maxTrace") {
                // The bounds make the cast to int exact.
                scene.maxTrace = static_cast<int>(Integer(value, key, 1, INT_MAX));
            } else if (key == "tools") {
                scene.tools = Tools(value, key);
            } else if (key == "drawing") {
                // The name is stored as written; nothing is opened here.
                if (!value.is_string() || value.get<std::string>().empty()) Fail(key, "needs a file name");
                scene.drawing = value.get<std::string>();
            } else if (key == "points") {
                if (!value.is_array()) Fail(key, "needs an array of [x, y]");
                for (std::size_t i = 0; i < value.size(); ++i) {
                    scene.geometry.points.push_back(Dot(value[i], key + "[" + std::to_string(i) + "]"));
                }
            } else if (key == "polylines") {
                if (!value.is_array()) Fail(key, "needs an array of polylines");
                for (std::size_t i = 0; i < value.size(); ++i) {
                    // The path grows with the nesting, so a bad vertex is reported as, for
                    // example, polylines[2][5]. An empty polyline is accepted and keeps its place,
                    // which leaves the indices of the later ones as they are in the text.
                    const std::string where = key + "[" + std::to_string(i) + "]";
                    const json& line = value[i];
                    if (!line.is_array()) Fail(where, "a polyline is an array of [x, y]");
                    std::vector<D_DOT> vertices;
                    vertices.reserve(line.size());
                    for (std::size_t k = 0; k < line.size(); ++k) {
                        vertices.push_back(Dot(line[k], where + "[" + std::to_string(k) + "]"));
                    }
                    scene.geometry.polylines.push_back(std::move(vertices));
                }
            } else if (key == "curves") {
                // A value that is not a string ends in the same refusal as an unknown name.
                const std::string name = value.is_string() ? value.get<std::string>() : std::string();
                if (name != "arcs" && name != "chords") Fail(key, "needs \"arcs\" or \"chords\"");
                scene.curves = name == "arcs" ? Curves::Arcs : Curves::Chords;
            } else if (key == "arcs") {
                if (!value.is_array()) Fail(key, "needs an array of arcs");
                for (std::size_t i = 0; i < value.size(); ++i) {
                    scene.geometry.arcs.push_back(ReadArc(value[i], key + "[" + std::to_string(i) + "]"));
                }
            } else if (key == "events") {
                if (!value.is_array()) Fail(key, "needs an array of events");
                for (std::size_t i = 0; i < value.size(); ++i) {
                    scene.events.push_back(ReadEvent(value[i], "events[" + std::to_string(i) + "]"));
                }
            } else {
                // Refusing unknown keys stops a misspelt setting from silently leaving its default
                // in force.
                Fail("", "unknown key \"" + key + "\"");
            }
        }
        return scene;
    }

private:
    // Gives "source: where: problem", or "source: problem" when there is no place to name. As it
    // does not return, callers may use a value right after the check that guards it.
    [[noreturn]] void Fail(const std::string& where, const std::string& problem) const {
        throw InputError(m_source + ": " + (where.empty() ? "" : where + ": ") + problem);
    }

    // The text as JSON. Beyond what nlohmann checks, a key that appears twice
    // in one object and bytes after the value (nlohmann ends a text at a NUL
    // byte) are errors, with their place in the text.
    json Parse(const std::string& text) const {
        // One position shared by the parser's iterators, which advance it, and the builder, which
        // reads it when it has to name a place. It is declared first so that it outlives both.
        const char* pRead = text.data();  // how far the parser has read
        json root;
        DomBuilder builder(*this, text, pRead, root);
        try {
            // The result can be ignored: the builder's handlers return true or throw, so a failed
            // parse leaves by an exception.
            json::sax_parse(TrackingIterator(text.data(), &pRead), TrackingIterator(text.data() + text.size(), &pRead),
                            &builder);
        } catch (const json::parse_error& e) {
            // e.byte is the 1-based index of the last character read.
            // nlohmann's text: "[json.exception.parse_error.101] parse error at line L, column C: <what>".
            throw InputError(Where(text, e.byte == 0 ? 0 : e.byte - 1) + ": malformed JSON: " + After(e.what(), ": "));
        } catch (const json::exception& e) {
            // A number too large for a double ("number overflow parsing '1e400'"):
            // nlohmann gives no position, so find the literal it names.
            const std::string what = After(e.what(), "] ");
            // Takes what stands between the outermost quotes, here 1e400, and looks for its first
            // occurrence in the text. If the message holds no literal or the search fails, the
            // error names the source alone.
            const std::size_t open = what.find('\'');
            const std::size_t close = what.rfind('\'');
            std::size_t at = std::string::npos;
            if (open != std::string::npos && close > open + 1) at = text.find(what.substr(open + 1, close - open - 1));
            const std::string where = at == std::string::npos ? m_source : Where(text, at);
            throw InputError(where + ": malformed JSON: " + what + " (numbers must be finite doubles)");
        }
        // A NUL outside a string ends nlohmann's input; inside one it is a
        // syntax error. So a text that parsed holds one only after its value.
        const std::size_t nul = text.find('\0');
        if (nul != std::string::npos)
            throw InputError(Where(text, nul) + ": malformed JSON: a NUL byte after the value");
        return root;
    }

    // A character iterator that records how far the parser has read, so that
    // the DOM builder can name the place of what it refuses.
    class TrackingIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        // Copies of an iterator share the same ppRead, so advancing any of them updates the one
        // recorded position.
        TrackingIterator(const char* p, const char** ppRead) : m_p(p), m_ppRead(ppRead) {}
        reference operator*() const { return *m_p; }
        TrackingIterator& operator++() {
            // The record keeps the furthest point reached, so a copy that lags behind cannot move
            // it back.
            ++m_p;
            *m_ppRead = std::max(*m_ppRead, m_p);
            return *this;
        }
        TrackingIterator operator++(int) {
            TrackingIterator before = *this;
            ++*this;
            return before;
        }
        // Only the position counts; both ends of the range carry the same ppRead anyway.
        bool operator==(const TrackingIterator& other) const { return m_p == other.m_p; }
        bool operator!=(const TrackingIterator& other) const { return m_p != other.m_p; }

    private:
        const char* m_p;
        const char** m_ppRead;
    };

    // nlohmann's SAX events built into the same DOM as json::parse builds,
    // refusing a key that appears twice in one object, with its place in the
    // text and the object's path in the scene. Every event costs constant
    // time (a key, a lookup in its object), so the parse stays linear in the
    // text; nlohmann's parse callbacks instead rescan a whole array after each
    // object in it, which is quadratic in a long list of events.
    class DomBuilder {
    public:
        DomBuilder(const SceneReader& reader, const std::string& text, const char* const& pRead, json& root)
            : m_reader(reader), m_text(text), m_pRead(pRead), m_root(root) {}

        // Returning true tells nlohmann to go on; false would stop the parse.
        bool null() { return Add(nullptr); }
        bool boolean(bool b) { return Add(b); }
        bool number_integer(json::number_integer_t n) { return Add(n); }
        bool number_unsigned(json::number_unsigned_t n) { return Add(n); }
        bool number_float(json::number_float_t d, const json::string_t& /*literal*/) { return Add(d); }
        bool string(json::string_t& s) { return Add(std::move(s)); }
        // JSON text has no binary values, but the SAX interface requires the handler.
        bool binary(json::binary_t& b) { return Add(json(std::move(b))); }

        bool start_object(std::size_t /*elements*/) {
            // The container is stored in its parent first and then filled in place through the
            // pointer Place returns, so nothing is copied when it closes.
            m_open.push_back(Place(json::value_t::object));
            return true;
        }
        bool start_array(std::size_t /*elements*/) {
            m_open.push_back(Place(json::value_t::array));
            return true;
        }
        bool end_object() { return Close(); }
        bool end_array() { return Close(); }

        bool key(json::string_t& key) {
            json::object_t& object = m_open.back()->get_ref<json::object_t&>();
            // One emplace both tests for the key and reserves its member with a null, which Place
            // overwrites. The stored it->first is used from here on because the key argument has
            // been moved from.
            const auto [it, bInserted] = object.emplace(std::move(key), nullptr);
            if (!bInserted) Duplicate(it->first);
            m_pMember = &it->second;
            m_keys.push_back(&it->first);
            return true;
        }

        // nlohmann's own parser throws what it reports; so does this builder,
        // keeping the exception's type.
        template <class Exception>
        bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Exception& e) {
            throw e;
        }

    private:
        // Where the next value goes: the root, the member whose key was just
        // read, or the end of the innermost open array.
        json* Place(json&& value) {
            // No open container means that this is the outermost value of the text.
            if (m_open.empty()) {
                m_root = std::move(value);
                return &m_root;
            }
            json& container = *m_open.back();
            if (container.is_array()) {
                auto& elements = container.get_ref<json::array_t&>();
                elements.push_back(std::move(value));
                // push_back may move earlier elements, but those are complete by now and no
                // pointer in m_open refers to them.
                return &elements.back();
            }
            *m_pMember = std::move(value);
            return m_pMember;
        }
        bool Add(json&& value) {
            Place(std::move(value));
            // A scalar completes its member at once, so the key is dropped here; a container's key
            // stays until Close. In {"a": {"b": 1}} the keys grow to a, b; the 1 drops b, and the
            // inner closing brace drops a.
            if (!m_open.empty() && m_open.back()->is_object()) m_keys.pop_back();
            return true;
        }
        bool Close() {
            // The container must be popped first, because the test that follows asks about its
            // parent. An array element has no key to drop.
            m_open.pop_back();
            if (!m_open.empty() && m_open.back()->is_object()) m_keys.pop_back();
            return true;
        }

        [[noreturn]] void Duplicate(const std::string& key) const {
            // The parser has just read the key's closing quote; its opening
            // quote is the nearest one before that no backslash escapes.
            std::size_t at = static_cast<std::size_t>(m_pRead - m_text.data());
            // The position read is one past the closing quote, so two back is the first place the
            // opening quote can be. In {"a":1,"a":2} the second key's closing quote has index 9,
            // the position is 10, and the search goes from 8 to the quote at 7, reported as column
            // 8.
            at = at >= 2 ? at - 2 : 0;
            while (at > 0 && !(m_text[at] == '"' && !Escaped(at))) --at;
            // The path of the object holding the key: each open container's
            // element being read, the innermost object's left out.
            std::string path;
            // Counts separately from i because arrays take a slot in m_open but none in m_keys.
            // For a duplicate in the third event, the root gives "events" and the array, holding
            // three elements, gives "[2]", so the path is events[2].
            std::size_t keyIndex = 0;
            for (std::size_t i = 0; i + 1 < m_open.size(); ++i) {
                const json& container = *m_open[i];
                if (container.is_object()) {
                    const std::string& member = *m_keys[keyIndex++];
                    path += path.empty() ? member : "." + member;
                } else {
                    // The element being read was appended when it opened, so it is the last one.
                    path += "[" + std::to_string(container.size() - 1) + "]";
                }
            }
            throw InputError(m_reader.Where(m_text, at) + ": " + (path.empty() ? "" : path + ": ") +
                             "duplicate key \"" + key + "\"");
        }

        // Whether an odd number of backslashes stands before the character.
        bool Escaped(std::size_t at) const {
            // Backslashes pair up: after one the quote is part of the string, after two it is not,
            // since those two spell a single backslash.
            std::size_t n = 0;
            while (at > n && m_text[at - n - 1] == '\\') ++n;
            return n % 2 == 1;
        }

        const SceneReader& m_reader;
        const std::string& m_text;
        // A reference to the pointer itself, not a copy, so it shows how far the parser has got at
        // the moment of use.
        const char* const& m_pRead;
        json& m_root;
        // The pointers stay valid because a parent gains no element while one of its children is
        // open, and map nodes do not move.
        std::vector<json*> m_open;               // open objects and arrays, outermost first
        // Points at keys held in the DOM's own objects. Arrays add nothing here, so this can be
        // shorter than m_open.
        std::vector<const std::string*> m_keys;  // the key being read of each open object, outermost first
        json* m_pMember = nullptr;               // where the value of the key just read goes
    };

    // "source:line:column" of the character at index end.
    std::string Where(const std::string& text, std::size_t end) const {
        end = std::min(end, text.size());
        std::size_t line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        return m_source + ":" + std::to_string(line) + ":" + std::to_string(end - lineStart + 1);
    }

    // Cuts at the first occurrence of the separator. A message without it is returned whole, so an
    // unexpected wording is still shown.
    static std::string After(const std::string& text, const char* separator) {
        const std::size_t at = text.find(separator);
        return at == std::string::npos ? text : text.substr(at + std::strlen(separator));
    }

    double Finite(const json& value, const std::string& where) const {
        // Whole numbers pass too and are converted to double.
        if (!value.is_number()) Fail(where, "needs a number");
        const double d = value.get<double>();
        if (!std::isfinite(d)) Fail(where, "needs a finite number");
        return d;
    }

    long long Integer(const json& value, const std::string& where, long long lo, long long hi) const {
        long long n = 0;
        // The unsigned test must come first: nlohmann stores non-negative whole numbers as
        // unsigned and also answers true to is_number_integer for them. Without the check against
        // LLONG_MAX, a larger value would turn negative in the cast.
        if (value.is_number_unsigned()) {
            const auto u = value.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(LLONG_MAX)) Fail(where, "is out of range");
            n = static_cast<long long>(u);
        } else if (value.is_number_integer()) {
            n = value.get<long long>();
        } else {
            // A number written with a fraction or an exponent is a float to nlohmann, so 3.0 and
            // 1e3 are refused here as well.
            Fail(where, "needs a whole number");
        }
        if (n < lo || n > hi) {
            Fail(where, "needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        }
        return n;
    }

    D_DOT Dot(const json& value, const std::string& where) const {
        // The order of the tests matters: elements may be indexed only once the value is known to
        // be an array of two.
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
            Fail(where, "needs [x, y] with two numbers");
        }
        const D_DOT dot{value[0].get<double>(), value[1].get<double>()};
        if (!std::isfinite(dot.x) || !std::isfinite(dot.y)) Fail(where, "coordinates must be finite");
        if (!InCoordinateRange(dot)) Fail(where, CoordinateRangeText());
        return dot;
    }

    Arc ReadArc(const json& value, const std::string& where) const {
        const bool bNumbers = value.is_array() && std::all_of(value.begin(), value.end(),
                                                              [](const json& item) { return item.is_number(); });
        // The count has its own test because all_of is true for an empty array. Three numbers make
        // a full circle and five an arc with angles, which is what sets bFull below.
        if (!bNumbers || (value.size() != 3 && value.size() != 5)) {
            Fail(where, "needs [cx, cy, r] or [cx, cy, r, startDeg, endDeg] with numbers");
        }
        Arc arc;
        arc.center = D_DOT{value[0].get<double>(), value[1].get<double>()};
        arc.radius = value[2].get<double>();
        arc.bFull = value.size() == 3;
        if (!arc.bFull) {
            arc.startDeg = value[3].get<double>();
            arc.endDeg = value[4].get<double>();
        }
        // The geometric rules live in ArcProblem; an empty answer means that it has no objection.
        const std::string problem = ArcProblem(arc);
        if (!problem.empty()) Fail(where, problem);
        return arc;
    }

    ToolChoice Tools(const json& value, const std::string& where) const {
        ToolChoice choice;
        if (value.is_string()) {
            const std::string name = value.get<std::string>();
            if (name == "full") {
                choice.kind = ToolChoice::Kind::Full;
            } else if (name == "simple") {
                choice.kind = ToolChoice::Kind::Simple;
            } else if (name == "all") {
                choice.kind = ToolChoice::Kind::All;
            } else {
                Fail(where,
                     "needs \"full\", \"simple\", \"all\" or an array of tool class names, not \"" + name + "\"");
            }
            return choice;
        }
        if (!value.is_array()) Fail(where, "needs \"full\", \"simple\", \"all\" or an array of tool class names");
        // An empty array is accepted and gives an empty list, with which ApplyTools leaves the
        // manager without tools.
        choice.kind = ToolChoice::Kind::List;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_string()) Fail(where + "[" + std::to_string(i) + "]", "needs a tool class name");
            choice.names.push_back(value[i].get<std::string>());
        }
        // Called for its checks alone, and the classes are dropped. An unknown name thus fails
        // while the scene is read, with its place, and not later when the tools are applied.
        ResolveTools(choice.names, m_source + ": " + where);
        return choice;
    }

    Event ReadEvent(const json& value, const std::string& where) const {
        if (!value.is_object()) Fail(where, "an event is a JSON object");
        if (value.empty()) Fail(where, "empty event");
        static const char* const kKinds[] = {"move",       "dwell",      "wait",         "angleStep",
                                             "tools",      "maxTrace",   "removePoints", "removeLines",
                                             "removeArcs", "clearTrace", "base"};
        std::string kind;
        // The first pass finds the one key that names the event. Keys come in sorted order, so
        // {"wait": 5, "move": [0, 0]} is reported as holding both "move" and "wait".
        for (auto it = value.begin(); it != value.end(); ++it) {
            bool known = false;
            for (const char* k : kKinds) known = known || it.key() == k;
            if (known) {
                if (!kind.empty()) Fail(where, "one event holds both \"" + kind + "\" and \"" + it.key() + "\"");
                kind = it.key();
            }
        }
        // begin() is valid here because an empty object was refused above.
        if (kind.empty()) Fail(where, "unknown event \"" + value.begin().key() + "\"");
        // A second pass is needed because which extra keys are allowed depends on the kind, and
        // that is known only now. The one extra key accepted is aperture in a move.
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() != kind && !(kind == "move" && it.key() == "aperture")) {
                Fail(where, "unknown key \"" + it.key() + "\" in a " + kind + " event");
            }
        }
        const json& v = value.at(kind);
        const std::string at = where + "." + kind;
        Event event;
        if (kind == "move") {
            event.kind = EventKind::Move;
            event.position = Dot(v, at);
            // Left unset when absent, so that a move without its own aperture can be told from one
            // that gives a value.
            if (value.contains("aperture")) event.aperture = Finite(value.at("aperture"), where + ".aperture");
        } else if (kind == "dwell") {
            event.kind = EventKind::Dwell;
            event.count = Integer(v, at, 0, kMaxDwellSteps);
        } else if (kind == "wait") {
            event.kind = EventKind::Wait;
            event.count = Integer(v, at, 0, kMaxWaitMilliseconds);
        } else if (kind == "angleStep") {
            event.kind = EventKind::AngleStep;
            event.value = Finite(v, at);
        } else if (kind == "tools") {
            event.kind = EventKind::Tools;
            event.tools = Tools(v, at);
        } else if (kind == "maxTrace") {
            event.kind = EventKind::MaxTrace;
            event.count = Integer(v, at, 1, INT_MAX);
        } else if (kind == "removePoints" || kind == "removeLines" || kind == "removeArcs") {
            event.kind = kind == "removePoints"  ? EventKind::RemovePoints
                         : kind == "removeLines" ? EventKind::RemoveLines
                                                 : EventKind::RemoveArcs;
            if (!v.is_array() || v.size() != 2) Fail(at, "needs [index, count]");
            // Only the sign and the range of int are checked; the numbers are not compared with
            // the size of the geometry here.
            event.index = static_cast<int>(Integer(v[0], at + "[0]", 0, INT_MAX));
            event.removeCount = static_cast<int>(Integer(v[1], at + "[1]", 0, INT_MAX));
        } else if (kind == "base") {
            // A point as a move's, or null: no base point from now on.
            event.kind = EventKind::Base;
            if (!v.is_null()) {
                const bool bPair = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
                if (!bPair) Fail(at, "needs [x, y] with two numbers, or null");
                event.base = Dot(v, at);
            }
        } else {
            // Of the names in kKinds only clearTrace is left at this point. A name added to that
            // table without a branch of its own would end up here and be read as clearTrace.
            event.kind = EventKind::ClearTrace;
            if (!v.is_boolean() || !v.get<bool>()) Fail(at, "needs true");
        }
        return event;
    }

    std::string m_source;
};

// Shortest text that reads back as the same double.
std::string Number(double d) { return json(d).dump(); }

// Uses Number and not rounded text, so coordinates survive a round trip. A whole value keeps its
// fraction: 5 prints as 5.0.
std::string DotText(const D_DOT& d) { return "[" + Number(d.x) + ", " + Number(d.y) + "]"; }

std::string ToolsText(const ToolChoice& tools) {
    switch (tools.kind) {
        case ToolChoice::Kind::Full:
            return "\"full\"";
        case ToolChoice::Kind::Simple:
            return "\"simple\"";
        case ToolChoice::Kind::All:
            return "\"all\"";
        case ToolChoice::Kind::List:
            break;
    }
    // dump writes the array and quotes and escapes the names.
    return json(tools.names).dump();
}

std::string ArcText(const Arc& arc) {
    std::string text = "[" + Number(arc.center.x) + ", " + Number(arc.center.y) + ", " + Number(arc.radius);
    // Three or five numbers, matching the two sizes ReadArc accepts.
    if (!arc.bFull) text += ", " + Number(arc.startDeg) + ", " + Number(arc.endDeg);
    return text + "]";
}

// Each case gives the form ReadEvent expects for that kind, on a single line. A new kind needs a
// case here as well as a branch there.
std::string EventText(const Event& e) {
    switch (e.kind) {
        case EventKind::Move:
            return "{\"move\": " + DotText(e.position) +
                   (e.aperture ? ", \"aperture\": " + Number(*e.aperture) : std::string()) + "}";
        case EventKind::Dwell:
            return "{\"dwell\": " + std::to_string(e.count) + "}";
        case EventKind::Wait:
            return "{\"wait\": " + std::to_string(e.count) + "}";
        case EventKind::AngleStep:
            return "{\"angleStep\": " + Number(e.value) + "}";
        case EventKind::Tools:
            return "{\"tools\": " + ToolsText(e.tools) + "}";
        case EventKind::MaxTrace:
            return "{\"maxTrace\": " + std::to_string(e.count) + "}";
        case EventKind::RemovePoints:
            return "{\"removePoints\": [" + std::to_string(e.index) + ", " + std::to_string(e.removeCount) + "]}";
        case EventKind::RemoveLines:
            return "{\"removeLines\": [" + std::to_string(e.index) + ", " + std::to_string(e.removeCount) + "]}";
        case EventKind::RemoveArcs:
            return "{\"removeArcs\": [" + std::to_string(e.index) + ", " + std::to_string(e.removeCount) + "]}";
        case EventKind::ClearTrace:
            return "{\"clearTrace\": true}";
        case EventKind::Base:
            return "{\"base\": " + (e.base ? DotText(*e.base) : std::string("null")) + "}";
    }
    // A kind without a case would come out as an empty object, which ReadEvent refuses.
    return "{}";
}

}  // namespace

Scene ReadSceneText(const std::string& text, const std::string& sourceName) {
    return SceneReader(sourceName).Read(text);
}

Scene ReadSceneFile(const std::filesystem::path& path) {
    // The path as given becomes the source name, so error messages start with it.
    return ReadSceneText(ReadInputFile(path, kMaxSceneBytes, "scene file"), path.string());
}

std::string WriteSceneText(const Scene& scene) {
    std::string out = "{\n";
    out += "  \"aperture\": " + Number(scene.aperture) + ",\n";
    out += "  \"angleStep\": " + Number(scene.angleStep) + ",\n";
    out += "  \"maxTrace\": " + std::to_string(scene.maxTrace) + ",\n";
    out += "  \"tools\": " + ToolsText(scene.tools) + ",\n";
    // The curves setting is written only beside a drawing name; a scene without a drawing gets
    // neither key.
    if (!scene.drawing.empty()) {
        out += "  \"drawing\": " + json(scene.drawing).dump() + ",\n";
        out += std::string("  \"curves\": ") + (scene.curves == Curves::Arcs ? "\"arcs\"" : "\"chords\"") + ",\n";
    }

    out += "  \"points\": [";
    // The separator goes before each item, so no comma follows the last one, which JSON would not
    // allow. An empty list closes on the same line as [].
    for (std::size_t i = 0; i < scene.geometry.points.size(); ++i) {
        out += (i == 0 ? "\n    " : ",\n    ") + DotText(scene.geometry.points[i]);
    }
    out += scene.geometry.points.empty() ? "],\n" : "\n  ],\n";

    out += "  \"polylines\": [";
    // One polyline per line with its vertices side by side; one without vertices prints as [] and
    // so keeps its index when read back.
    for (std::size_t i = 0; i < scene.geometry.polylines.size(); ++i) {
        out += i == 0 ? "\n    [" : ",\n    [";
        const auto& line = scene.geometry.polylines[i];
        for (std::size_t k = 0; k < line.size(); ++k) out += (k == 0 ? "" : ", ") + DotText(line[k]);
        out += "]";
    }
    out += scene.geometry.polylines.empty() ? "],\n" : "\n  ],\n";

    out += "  \"arcs\": [";
    for (std::size_t i = 0; i < scene.geometry.arcs.size(); ++i) {
        out += (i == 0 ? "\n    " : ",\n    ") + ArcText(scene.geometry.arcs[i]);
    }
    out += scene.geometry.arcs.empty() ? "],\n" : "\n  ],\n";

    out += "  \"events\": [";
    for (std::size_t i = 0; i < scene.events.size(); ++i) {
        out += (i == 0 ? "\n    " : ",\n    ") + EventText(scene.events[i]);
    }
    // The last key of the object, so no comma follows its bracket, unlike the lists above.
    out += scene.events.empty() ? "]\n" : "\n  ]\n";
    out += "}\n";
    return out;
}

// Keeps the order and any repeats of the names, so class i belongs to name i. The first name that
// fails ends the call with an error and no partial list.
std::vector<CRuntimeClass*> ResolveTools(const std::vector<std::string>& names, const std::string& sourceName) {
    std::vector<CRuntimeClass*> classes;
    for (const std::string& name : names) {
        // Finds only classes registered with the MFC run-time class system, by their exact name.
        CRuntimeClass* pClass = CRuntimeClass::FromName(name.c_str());
        if (pClass == nullptr) throw InputError(sourceName + ": unknown tool \"" + name + "\"");
        // Descent alone is not enough: a class without a create function cannot be instantiated
        // from its CRuntimeClass.
        if (!pClass->IsDerivedFrom(RUNTIME_CLASS(CZemBaseSnapTool)) || pClass->m_pfnCreateObject == nullptr) {
            throw InputError(sourceName + ": \"" + name + "\" is not a snap tool class");
        }
        classes.push_back(pClass);
    }
    return classes;
}

void ApplyTools(CZemSnapManager& manager, const ToolChoice& tools) {
    switch (tools.kind) {
        case ToolChoice::Kind::Full:
            manager.SetFullSnapTool();
            return;
        case ToolChoice::Kind::Simple:
            manager.SetSimpleSnapTool();
            return;
        case ToolChoice::Kind::All:
            manager.SetAllSnapTool();
            return;
        case ToolChoice::Kind::List:
            break;
    }
    // A list replaces the current tools, so the manager is emptied before the classes are appended
    // in the order given. The names are looked up again because ToolChoice stores text and not
    // class pointers.
    manager.RemoveAllTool();
    for (CRuntimeClass* pClass : ResolveTools(tools.names, "tools")) manager.AppendTool(pClass);
}

}  // namespace zemsnap
