// `vantile FILE`: the file named on the command line, opened once the window shows.
#pragma once

#include <QByteArray>
#include <memory>

class TForm1;

namespace vantile {

class EarlyPicture;

// Starts reading `file` while the window is made, where that can run beside it; give
// the result to OpenFileArgument. Null when there is nothing to start.
std::unique_ptr<EarlyPicture> ReadFileArgumentEarly(const QByteArray& file);

// Opens `file` (as the file system names it; relative to the working folder) in
// `form` as soon as the message loop runs, so a failure's box shows over the window.
void OpenFileArgument(TForm1* form, const QByteArray& file);
// The same, the load taking its picture from `early` when that read this file.
void OpenFileArgument(TForm1* form, const QByteArray& file, std::unique_ptr<EarlyPicture> early);

}  // namespace vantile
