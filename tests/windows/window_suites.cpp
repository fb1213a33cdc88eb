#include "window_suites.h"

#include "frame.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstring>

namespace jiajian::testing {

std::vector<Suite>& Suites() {
    static std::vector<Suite> suites;
    return suites;
}

}  // namespace jiajian::testing

// Usage: windows_tests SUITE [Qt Test options]
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    jiajian::InstallFontSubstitutions();
    // The program ends when its last window closes; the tests open and close
    // windows one after another and must go on.
    QApplication::setQuitOnLastWindowClosed(false);

    if (argc < 2) {
        std::fputs("usage: windows_tests SUITE [Qt Test options]; suites:", stderr);
        for (const auto& suite : jiajian::testing::Suites()) std::fprintf(stderr, " %s", suite.name);
        std::fputc('\n', stderr);
        return 2;
    }
    for (const auto& suite : jiajian::testing::Suites()) {
        if (std::strcmp(suite.name, argv[1]) != 0) continue;
        auto test = suite.make();
        argv[1] = argv[0];
        return QTest::qExec(test.get(), argc - 1, argv + 1);
    }
    std::fprintf(stderr, "windows_tests: no suite named %s\n", argv[1]);
    return 2;
}
