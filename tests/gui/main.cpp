// One runner for the widget tests: the QtTest classes of each file (a Run*Tests function each)
// and the GoogleTest cases, all under one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

int RunTreeCtrlExTests(int argc, char** argv);
int RunDialogsTests(int argc, char** argv);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    using Runner = int (*)(int, char**);
    const Runner runners[] = {RunTreeCtrlExTests, RunDialogsTests};
    int failed = 0;
    for (Runner run : runners) failed += run(1, argv) != 0 ? 1 : 0;
    failed += RUN_ALL_TESTS() != 0 ? 1 : 0;
    return failed == 0 ? 0 : 1;
}
