// kvdata: builds the game's data set from the sources in data/.
//
//   kvdata build --data DIR --out DIR [--layout packed|loose] [--only stage,...] [--debug-png DIR]
//   kvdata check [--data DIR] [stage...]
//   kvdata manifest [--data DIR] [--layout packed|loose]
//
// build writes the game folder (only changed files; nothing at all when a source is wrong),
// check runs the stages without writing, manifest prints the manifest a build would write.
#include <cstdio>
#include <string>
#include <vector>

#include "DataBuild.h"

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: kvdata build --data DIR --out DIR [--layout packed|loose] [--only stage,...] "
                 "[--debug-png DIR]\n"
                 "       kvdata check [--data DIR] [stage...]\n"
                 "       kvdata manifest [--data DIR] [--layout packed|loose]\n");
    return 2;
}

std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos)
            end = s.size();
        if (end > start)
            out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    BuildOptions options;
    options.dataDir = "data";
    std::vector<std::string> stages;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--data" && hasValue) {
            options.dataDir = argv[++i];
        } else if (a == "--out" && hasValue) {
            options.outDir = argv[++i];
        } else if (a == "--layout" && hasValue) {
            const std::string v = argv[++i];
            if (v == "packed")
                options.layout = DataLayout::Packed;
            else if (v == "loose")
                options.layout = DataLayout::Loose;
            else
                return Usage();
        } else if (a == "--only" && hasValue) {
            options.only = SplitCommas(argv[++i]);
        } else if (a == "--debug-png" && hasValue) {
            options.reviewDir = argv[++i];
        } else if (command == "check" && !a.empty() && a[0] != '-') {
            stages.push_back(a);
        } else {
            return Usage();
        }
    }

    if (command == "build") {
        if (options.outDir.empty())
            return Usage();
        std::string error;
        if (!BuildData(options, error)) {
            std::fprintf(stderr, "kvdata: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command != "check" && command != "manifest")
        return Usage();
    BuildContext ctx;
    ctx.dataDir = options.dataDir;
    ctx.drawReview = !options.reviewDir.empty();
    SourceError error;
    LaidOut laid;
    const bool ran = RunStages(ctx, command == "check" ? stages : std::vector<std::string>{}, error);
    // The review pictures show what went wrong too.
    std::string reviewError;
    if (ctx.drawReview && !WriteReview(ctx, options.reviewDir, reviewError))
        std::fprintf(stderr, "kvdata: %s\n", reviewError.c_str());
    if (!ran || !LayOut(ctx.outputs, options.layout, laid, error)) {
        std::fprintf(stderr, "kvdata: %s\n", error.Text().c_str());
        return 1;
    }
    if (command == "manifest") {
        std::fputs(laid.manifest.c_str(), stdout);
        return 0;
    }
    for (const std::string& n : ctx.notes)
        std::printf("kvdata: %s\n", n.c_str());
    for (const std::string& w : ctx.warnings)
        std::printf("kvdata: warning: %s\n", w.c_str());
    std::printf("kvdata: %zu files, no faults, %zu warnings\n", ctx.outputs.Files().size(),
                ctx.warnings.size());
    return 0;
}
