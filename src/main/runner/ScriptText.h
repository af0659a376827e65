#pragma once

#include <string>
#include <string_view>

// A text as a script writes it: in double quotes, with \" \\ \n and \t for a quote, a backslash,
// a new line and a tab, so that a message can be copied into a script.
std::string ScriptQuoted(std::string_view text);
// A text in single quotes, as messages name what a script wrote: 'MenuArButon'. A long text is
// cut short ('abc...' (100000 characters)), so a message stays readable.
std::string Named(std::string_view text);
// Reads a plain decimal number as people write one: an optional sign, digits with an optional
// fraction, an optional exponent ("5", "-0.5", ".25", "1e3"). Nothing else: no blanks, no hex
// ("0x10"), no "inf" or "nan". False when the text is not one or its value is not finite.
bool ParseDecimal(std::string_view text, double& out);
// Seconds with three decimals: "5.017".
std::string FormatSeconds(double seconds);
