// `vantile FILE`: the file named on the command line, opened once the window shows.
#pragma once

#include <QByteArray>

class TForm1;

namespace vantile {

// Opens `file` (as the file system names it; relative to the working folder) in
// `form` as soon as the message loop runs, so a failure's box shows over the window.
void OpenFileArgument(TForm1* form, const QByteArray& file);

}  // namespace vantile
