// `vantile FILE`: the file named on the command line, opened once the window shows.
#pragma once

#include <QStringList>

class TForm1;

namespace vantile {

// The file among the arguments after the program's name (Qt's own already taken
// out): the first that is no option, or the first after "--"; empty when none.
QString FileArgument(const QStringList& arguments);

// Opens FileArgument(arguments) in `form` as soon as the message loop runs, so a
// failure's box shows over the window.
void OpenFileArgument(TForm1* form, const QStringList& arguments);

}  // namespace vantile
