#pragma once

#include <string>
#include <string_view>

// A text as a script writes it: in double quotes, with \" \\ \n and \t for a quote, a backslash,
// a new line and a tab, so that a message can be copied into a script.
std::string ScriptQuoted(std::string_view text);
// A text in single quotes, as messages name what a script wrote: 'MenuArButon'.
std::string Named(std::string_view text);
// Seconds with three decimals: "5.017".
std::string FormatSeconds(double seconds);
