// The application title, made from the running executable's file name.
#pragma once

class QString;

namespace vantile {

// Drops the folder part (up to the last "\" or "/"), cuts at the first ".", and
// lowers every character after the first: "C:\\X\\LINES.EXE" -> "Lines".
QString ApplicationTitle(const QString& executable_path);

}  // namespace vantile
