#pragma once

namespace corvane {

// Whether a file opened for reading may come compressed. Only the log does:
// logrotate leaves it so. The configuration, header and footer are read as
// they are.
enum class InputFormat { Plain, Recognise };

}  // namespace corvane
