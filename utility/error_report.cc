#include "utility/error_report.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/file_services.h"
#include "pc98/console.h"
#include "utility/error_texts.h"
#include "utility/messages.h"
#include "utility/run_values.h"

namespace utility {
namespace {

using shiftjis::Text;

std::size_t SkipBlanks(const Text& text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
    ++at;
  }
  return at;
}

std::size_t SkipDigits(const Text& text, std::size_t at) {
  while (at < text.size() &&
         std::isdigit(static_cast<unsigned char>(text[at]))) {
    ++at;
  }
  return at;
}

}  // namespace

Text NumberText(long number) {
  Text text(1, number < 0 ? '-' : ' ');
  text += std::to_string(std::labs(number));
  text += ' ';
  return text;
}

bool ParseNumber(const Text& answer, float& value, bool& overflow) {
  overflow = false;
  value = 0;
  std::size_t start = SkipBlanks(answer, 0);
  std::size_t at = start;
  if (at < answer.size() && (answer[at] == '+' || answer[at] == '-')) {
    ++at;
  }
  std::size_t integer_end = SkipDigits(answer, at);
  std::size_t digits = integer_end - at;
  at = integer_end;
  if (at < answer.size() && answer[at] == '.') {
    std::size_t fraction_end = SkipDigits(answer, at + 1);
    digits += fraction_end - at - 1;
    at = fraction_end;
  }
  if (digits == 0) {
    // Nothing but blanks is the empty answer, 0; a sign or point alone is not
    // a number.
    return at == start && SkipBlanks(answer, at) == answer.size();
  }
  std::size_t number_end = at;
  if (at < answer.size() && (answer[at] == 'E' || answer[at] == 'e' ||
                             answer[at] == 'D' || answer[at] == 'd')) {
    std::size_t exponent = at + 1;
    if (exponent < answer.size() &&
        (answer[exponent] == '+' || answer[exponent] == '-')) {
      ++exponent;
    }
    std::size_t exponent_end = SkipDigits(answer, exponent);
    if (exponent_end > exponent) {
      number_end = exponent_end;
    }
  }
  if (SkipBlanks(answer, number_end) != answer.size()) {
    return false;
  }
  std::string number = answer.substr(start, number_end - start);
  for (char& c : number) {
    if (c == 'D' || c == 'd') {
      c = 'e';
    }
  }
  double parsed = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(parsed) || std::fabs(parsed) > FLT_MAX) {
    overflow = true;
    return false;
  }
  value = static_cast<float>(parsed);
  return true;
}

Text ErrorLine(int number) {
  const Text& about = StepFileName.empty() ? TargetName : StepFileName;
  return about.empty() ? ErrorMessage(number)
                       : about + ": " + ErrorMessage(number);
}

int ErrorReport(int number, bool answers_typed) {
  StandardErrorLines.push_back(ErrorLine(number));
  // The lines written so far reach their file before the report waits for
  // its answer, which a kill or a hang-up may never let come.
  dos::FlushFiles();
  pc98::WriteText("ERR     =");
  pc98::WriteLine(NumberText(number));
  pc98::WriteText("Filename=");
  pc98::WriteLine(TargetName);
  pc98::WriteText("STEP    =");
  pc98::WriteLine(NumberText(0));  // the step: nothing in the run sets it
  float acknowledgement = 0;
  for (;;) {
    pc98::WriteText(messages::kAcknowledgePrompt);
    pc98::WriteText("? ");
    if (!answers_typed) {
      pc98::WriteLineEnd();
      break;
    }
    bool overflow = false;
    if (ParseNumber(pc98::ReadConsoleLine(), acknowledgement, overflow)) {
      break;
    }
    if (overflow) {
      pc98::WriteLine(messages::kOverflowLine);
    }
    pc98::WriteLine(messages::kRetryLine);
  }
  dos::CloseAllFiles();
  pc98::Console().Flush();
  return number;
}

int LastResortReport(int number) {
  try {
    StandardErrorLines.push_back(ErrorLine(number));
  } catch (...) {
    // No memory for the line: the console's report still stands.
  }
  try {
    pc98::WriteLineEnd();
    pc98::WriteText(ErrorTableText(number));
    pc98::WriteLineEnd();
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", 0u,
                  static_cast<unsigned>(number & 0xFF));
    pc98::WriteText(
        std::string("line=[No line number]  module=OKIKAERU at address ") +
        address);
    pc98::WriteLineEnd();
    pc98::Console().Flush();
  } catch (...) {
    // The console itself failed: nothing more can be shown.
  }
  try {
    dos::CloseAllFiles();
  } catch (...) {
    // Every file has been closed; a second failure changes nothing.
  }
  return number;
}

}  // namespace utility
