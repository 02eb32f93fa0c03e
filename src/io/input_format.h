#pragma once

namespace corvane {

// Whether a file opened for reading is read as a log: it may come
// compressed, as logrotate leaves it, and its first 64 KiB choose its line
// ends (see LineEnds). The configuration, header and footer are read as
// they are.
enum class InputFormat { Plain, Recognise };

}  // namespace corvane
