#pragma once

namespace corvane {

enum class OpenMode { Reading = 1, Writing = 2 };

}  // namespace corvane
