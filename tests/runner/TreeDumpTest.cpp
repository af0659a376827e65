/*
 * Checks how a dumped object is searched, printed and compared. Lookup follows a dotted key
 * through JSON and returns the value or an error that says where the key ends; Matches decides
 * whether a value found equals the one expected. ForPeople and Text turn a dump into readable
 * text. The tests work on JSON literals and need no running app.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "main/runner/TreeDump.h"
#include "main/runner/ValueMatch.h"

namespace {

using json = nlohmann::json;

// The two UiGroup entries differ in opacity, which lets the lookups show that a kind, or a bare
// key, picks the first one, and that only an index reaches the second.
json SampleObject() {
    return json::parse(R"({
        "name": "Panel", "path": "Canvas/Panel", "active": true,
        "transform": {"localEulerAngles": {"x": 0, "y": 0, "z": 270}},
        "components": [
            {"kind": "RectTransform", "screenRect": [0, 10, 100, 50]},
            {"kind": "UiGroup", "opacity": 0.5, "interactable": true},
            {"kind": "TextLabel", "text": "Hello"},
            {"kind": "UiGroup", "opacity": 0.25, "interactable": false}
        ]})");
}

struct LookupCase {
    const char* key;
    const char* expected;  // JSON of the value found, or "" when the lookup fails
    const char* error;     // a part of the error when it fails
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << "key " << c.key;
}

// A first part that is no key of the object is tried as a component kind and as a key within the
// components. Thus "opacity" gives 0.5 from the first UiGroup. Errors quote the part of the key
// that did resolve.
const LookupCase LOOKUPS[] = {
    {"name", "\"Panel\"", ""},
    {"transform.localEulerAngles.z", "270", ""},
    {"UiGroup.opacity", "0.5", ""},  // the first component of that kind
    {"components.3.opacity", "0.25", ""},
    {"RectTransform.screenRect.2", "100", ""},
    {"text", "\"Hello\"", ""},  // the first component that reports the key
    {"opacity", "0.5", ""},
    {"Animator.state", "",
     "no key 'Animator' (the object's keys: active, components, name, "
     "path, transform; its components: RectTransform, UiGroup, TextLabel, "
     "UiGroup)"},
    {"transform.localScale", "", "'transform' has no 'localScale' (it has localEulerAngles)"},
    {"RectTransform.screenRect.4", "",
     "'RectTransform.screenRect' has no '4' (it has indexes "
     "0 to 3)"},
    {"text.length", "", "'text' has no 'length' (it is \"Hello\")"},
};

class TreeDumpLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(TreeDumpLookup, FollowsTheDottedKey) {
    json object = SampleObject();
    std::string error;
    // The result points into the object, so the object has to outlive it.
    const json* found = TreeDump::Lookup(object, GetParam().key, error);
    if (*GetParam().expected) {
        ASSERT_NE(found, nullptr) << error;
        EXPECT_EQ(*found, json::parse(GetParam().expected));
    } else {
        EXPECT_EQ(found, nullptr);
        // The error is compared in full, so a change of wording has to be made in the table too.
        EXPECT_EQ(error, GetParam().error);
    }
}

// Tests are numbered here, because keys such as "text.length" contain dots, which a test name may
// not.
INSTANTIATE_TEST_SUITE_P(Keys, TreeDumpLookup, testing::ValuesIn(LOOKUPS));

TEST(TreeDump, ForPeopleRoundsAndPutsNamesFirst) {
    json value = json::parse(R"({"z": 0.10000000149011612, "name": "A", "kind": "K",
                                 "neg": -0.0, "small": 1.234567e-10, "n": 3})");
    // Numbers keep six significant digits, so the float 0.10000000149 prints as 0.1, and negative
    // zero loses its sign. After the name and kind the keys are in alphabetical order.
    EXPECT_EQ(TreeDump::Text(TreeDump::ForPeople(value)),
              "{\"name\": \"A\", \"kind\": \"K\", \"n\": 3, \"neg\": 0.0, "
              "\"small\": 1.23457e-10, \"z\": 0.1}");
    // Only lists and objects of plain values stay on one line.
    json nested = json::parse(R"({"children": [], "a": {"b": [1, 2]}, "c": [{"d": 1}]})");
    EXPECT_EQ(TreeDump::Text(TreeDump::ForPeople(nested)),
              "{\n  \"a\": {\n    \"b\": [1, 2]\n  },\n  \"c\": [\n    {\"d\": 1}\n  ],\n"
              "  \"children\": []\n}");
}

struct MatchCase {
    const char* found;
    const char* expected;
    const char* expectedText;
    double tolerance;
    bool angles;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.found << " against " << c.expectedText;
}

const MatchCase MATCHES[] = {
    {"1.0004", "1", "1", 1e-3, false, true},
    {"1.002", "1", "1", 1e-3, false, false},
    {"359.9995", "0", "0", 1e-3, true, true},    // angles wrap
    {"359.9995", "0", "0", 1e-3, false, false},  // other numbers do not
    {"-90", "270", "270", 1e-3, true, true},
    {"true", "true", "true", 0, false, true},
    {"1", "true", "true", 0, false, false},  // no truthiness
    {"\"42\"", "42", "42", 0, false, true},  // a string matches the text as written
    {"\"1.50\"", "1.5", "1.50", 0, false, true},
    {"\"portrait\"", "\"portrait\"", "portrait", 0, false, true},
    {"[0, 10.0004, 100]", "[0, 10, 100]", "", 1e-3, false, true},
    {"[0, 10, 100]", "[0, 10]", "", 1e-3, false, false},
    {"{\"x\": 1, \"y\": 2}", "{\"y\": 2}", "", 1e-3, false, true},  // keys it names
    {"{\"x\": 1}", "{\"y\": 2}", "", 1e-3, false, false},
    {"null", "null", "null", 0, false, true},
    {"\"null\"", "null", "null", 0, false, true},
};

class ValueMatchCase : public testing::TestWithParam<MatchCase> {};

TEST_P(ValueMatchCase, ComparesAsDocumented) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(ValueMatch::Matches(json::parse(c.found), json::parse(c.expected), c.expectedText,
                                  c.tolerance, c.angles),
              c.matches)
        << c.found << " vs " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(Values, ValueMatchCase, testing::ValuesIn(MATCHES));

TEST(ValueMatch, AngleKeys) {
    // The angle name need not come last: the key may go on to a single axis. Other numeric keys do
    // not wrap.
    EXPECT_TRUE(ValueMatch::IsAngleKey("transform.localEulerAngles.z"));
    EXPECT_TRUE(ValueMatch::IsAngleKey("transform.eulerAngles"));
    EXPECT_TRUE(ValueMatch::IsAngleKey("RectTransform.rotationDegrees"));
    EXPECT_FALSE(ValueMatch::IsAngleKey("transform.localPosition.z"));
    EXPECT_FALSE(ValueMatch::IsAngleKey("Camera.fieldOfView"));
}

}  // namespace
