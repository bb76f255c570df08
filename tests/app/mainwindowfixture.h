#pragma once

#include "Unit1.h"
#include "mcucombobox.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The main window on a small data folder, which is the working directory while the window lives,
// as it is when the program runs; the settings store stays inside the folder.
class MainWindowFixture : public ::testing::Test {
protected:
    // Fill `data` first; the caller waits for the window as its test needs.
    void openWindow()
    {
        qputenv("XDG_CONFIG_HOME", (data.path() + "/config").toLocal8Bit());
        previous = QDir::currentPath();
        QDir::setCurrent(data.path());
        form = std::make_unique<TForm1>();
        form->FormCreate();
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        QDir::setCurrent(previous);
    }
    // Types `name` into the MCU box and presses Return, as a user loads a device.
    void typeDevice(const QString &name)
    {
        QLineEdit *edit = form->CPU_ComboBox->lineEdit();
        form->CPU_ComboBox->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    }

#ifdef ORVEX_DATA_DIR
    // Copies a device of the bundled library (its tree and its configuration words) into `data`.
    void addLibraryDevice(const QString &mcu)
    {
        for (const char *suffix : {".cfgtree", ".words"}) {
            const QString name = QStringLiteral("PIC/PIC") + mcu + QLatin1String(suffix);
            QFile library(QStringLiteral(ORVEX_DATA_DIR "/") + name);
            ASSERT_TRUE(library.open(QIODevice::ReadOnly)) << name.toStdString();
            data.writeFile(name, library.readAll());
        }
    }
    // A data folder whose catalogue lists only `mcu`, a device of the bundled library, and the
    // window shown on it; call through ASSERT_NO_FATAL_FAILURE.
    void openWindowOnLibraryDevice(const QString &mcu)
    {
        data.writeCatalogue((QStringLiteral("PIC") + mcu + QStringLiteral("\r\n")).toLatin1());
        ASSERT_NO_FATAL_FAILURE(addLibraryDevice(mcu));
        openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
#endif

    TestSupport::DataDir data;
    QString previous;
    std::unique_ptr<TForm1> form;
};
