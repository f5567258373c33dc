// The word and number readers of the demo runner's script language, shared
// by the loader and by playback (which reads the checked words again).
#pragma once

#include <string>
#include <vector>

namespace demo_script {

// Splits a script line into words (see GuiDemoScript.cpp for quoting);
// false for a quote that is never closed.
bool tokenize(const std::string& text, std::vector<std::string>& words);
// A whole C-locale number, finite and not negative.
bool parseSeconds(const std::string& text, double& out);
// A whole base-10 integer with an optional sign, within +-limit.
bool parseInteger(const std::string& text, long limit, long& out);
// "left", "middle", "right" or no word (left): SDL's button number.
bool parseButton(const std::vector<std::string>& args, int& button);
// A name of GuiDemoRunner::GUI_COMMANDS or an integer.
bool parseCommandId(const std::string& text, int& id);

}  // namespace demo_script
