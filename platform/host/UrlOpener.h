#pragma once
// Opens a web address in the system's browser. Only "http://" and "https://"
// addresses with no spaces or control characters are opened; anything else
// is refused. Off Android the address goes to the opener program
// ("xdg-open", found on PATH) as its one argument, started directly, never
// through a shell; when no opener exists nothing happens.
#include <string>

namespace yw {

// True when the address was handed to the opener; otherwise `why` says why not.
bool OpenAddress(const std::string& url, std::string& why);

// "" when the address may be opened, otherwise why not.
std::string CheckAddress(const std::string& url);

// The opener program (default "xdg-open"); tests point it at a recorder.
void SetUrlOpener(const std::string& program);

}  // namespace yw
