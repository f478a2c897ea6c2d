#pragma once

#include <QDialog>

namespace mervane {

// The about box: product name, the compiled-in version and what the program is for.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static void Run(QWidget* parent);
};

}  // namespace mervane
