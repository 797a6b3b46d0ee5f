#include "runtime/LineCount.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Tests run under a count way the processor lacks would check nothing: such a run says which way it
// could not check here and ends as skipped (77). A name of no way is a mistake in the run's set-up.
int CountWayRefused() {
    const char* named = std::getenv("QUAZZLE_COUNT_WAY");
    if (!named || !*named) return 0;
    std::optional<TCountWay> way = CountWayCalled(named);
    if (!way) {
        std::fprintf(stderr, "QUAZZLE_COUNT_WAY=%s names no way of counting\n", named);
        return 2;
    }
    const std::vector<TCountWay> here = CountWaysHere();
    if (std::find(here.begin(), here.end(), *way) != here.end()) return 0;
    std::printf("The %s way of counting is not checked on this machine: its processor lacks it.\n", named);
    return 77;
}

} // namespace

int main(int argc, char** argv) {
    if (int refused = CountWayRefused()) return refused;
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    return RUN_ALL_TESTS();
}
