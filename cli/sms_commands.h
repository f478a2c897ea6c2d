#pragma once

#include <filesystem>

#include <optional>

#include "cli/command_family.h"
#include "messaging/personal_compiler.h"
#include "shell/forbidden_words.h"

namespace mervane::cli {

// "sms": counting an SMS text and compiling a personalised SMS from a spreadsheet.
CommandFamily SmsFamily();

// The personalised rows of --sheet [--sheet-name] --template --phone-column [--start --end]
// (the option values checked by the family's table); nullopt with the error printed and exit
// set when they cannot be compiled.
std::optional<PersonalCompiler::Result> CompileSheet(Invocation& invocation, int& exit);

// The forbidden words of the program folder (Parameter/blackword.txt).
ForbiddenWords LoadForbidden(const std::filesystem::path& home);

}  // namespace mervane::cli
