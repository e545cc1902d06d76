# cmake-format's settings for the project's CMake files: `make format-check` runs it.
with section("format"):
    line_width = 100
    tab_size = 4
with section("markup"):
    enable_markup = False
