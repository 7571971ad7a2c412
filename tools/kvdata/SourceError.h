#pragma once
// Where a source of the data set is wrong: the file, the line (0: the file as a whole) and what.
#include <string>

struct SourceError {
    std::string file;
    int line = 0;
    std::string what;

    bool Set(std::string f, int l, std::string w) {
        file = std::move(f);
        line = l;
        what = std::move(w);
        return false;
    }
    std::string Text() const {
        if (file.empty())
            return what;
        std::string text = file;
        if (line > 0) {
            text += ':';
            text += std::to_string(line);
        }
        text += ": ";
        text += what;
        return text;
    }
};
