#pragma once
#include "common/Env.h"

#include <QDialog>

// Shown when the manual exists but nothing on the machine opens PDF files.
class GetReaderDialog : public QDialog {
    Q_OBJECT
public:
    GetReaderDialog(Env &env, QWidget *parent = nullptr);
    static constexpr const char *kReaderUrl = "https://get.adobe.com/reader/";
};
