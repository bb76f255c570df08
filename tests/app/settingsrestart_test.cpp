/*
 * Restarts the real main window against an empty configuration folder and a data folder holding a
 * two-device catalogue, checking what the options, splitter, MCU text and window bounds leave in
 * the store on close and what the next start reads back. Each test starts windows with start() and
 * ends them with close(), which destroys the form, so the store is written before stored() reads
 * it back through a fresh RegistryStore. Control values and WindowState sit under the main key,
 * while the bounds sit under the window key.
 */
#include "Unit1.h"
#include "mcucombobox.h"
#include "registrystore.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Lets gtest print QString and QRect values readably in failed comparisons; a rect prints as, for
// example, "40,50 900x600".
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

const QString mainKey = QStringLiteral("Software\\Tarnwell\\Orvex");
const QString windowKey = QStringLiteral("Software\\Tarnwell\\Orvex\\Window");

// Starts and closes the real main window the way main() and the user do.
class Restart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the configuration folder at this test's temporary directory, so every test starts
        // with no store file; the first test relies on that.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        data.writeCatalogue("PIC16F84\r\nPIC18F4550\r\n");
        // The form starts with the data folder as its working directory; TearDown puts the old one
        // back so later tests are not affected.
        previous = QDir::currentPath();
        QDir::setCurrent(data.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }

    std::unique_ptr<TForm1> start()
    {
        // Mirrors main(): construct, run FormCreate, show, then wait until the window is exposed,
        // because the first start writes its keys only after painting.
        auto form = std::make_unique<TForm1>();
        form->FormCreate();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    void close(std::unique_ptr<TForm1> form)
    {
        form->close();
        // Destroying the form after close() is what makes the settings reach the store before a
        // test reads them.
        form.reset();
    }
    QString stored(const QString &key, const QString &name)
    {
        const RegistryData d = RegistryStore().load();
        const RegistryData::Key *k = d.key(key);
        const RegistryValue *v = k ? RegistryData::value(*k, name) : nullptr;
        return v ? v->text : QStringLiteral("<none>");
    }

    QTemporaryDir config;
    TestSupport::DataDir data;
    QString previous;
};

} // namespace

TEST_F(Restart, FirstStartCreatesEmptyKeysAndKeepsDefaults)
{
    // The window comes up before the settings file is written: the keys are made from the event
    // loop once the window has been painted.
    auto form = std::make_unique<TForm1>();
    form->FormCreate();
    form->show();
    // Before the window is exposed, the store file must not exist yet.
    EXPECT_FALSE(QFile::exists(RegistryStore::userStorePath()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Polls the store until the window key appears, which the event loop writes once the window
    // has been painted.
    ASSERT_TRUE(QTest::qWaitFor([] { return RegistryStore().load().key(windowKey) != nullptr; }));
    const RegistryData d = RegistryStore().load();
    ASSERT_NE(d.key(mainKey), nullptr);
    ASSERT_NE(d.key(windowKey), nullptr);
    EXPECT_TRUE(d.key(mainKey)->values.isEmpty());
    EXPECT_TRUE(d.key(windowKey)->values.isEmpty());
    // The defaults from the design: a splitter pane of 290 and a comment column of 30.
    EXPECT_EQ(form->Splitter1->sizes().value(0), 290);
    EXPECT_EQ(form->CommentColumn->value(), 30);
    EXPECT_TRUE(form->CommentsCheckBox->isChecked());
    // The later output options leave the first start as the design has it.
    EXPECT_TRUE(form->NewStyleRadio->isChecked());
    EXPECT_FALSE(form->CStyleRadio->isChecked());
    EXPECT_TRUE(form->CStyleRadio->isVisible());
    EXPECT_FALSE(form->DialectComboBox->isVisible()) << "no assembler headers with Tessel3 on";
    EXPECT_EQ(form->outputOptions().dialect, AssemblerDialect::Mpasm);
}

TEST_F(Restart, ChangedOptionsComeBack)
{
    // Holds '#', '$' and a non-Latin letter, so the stored text has to escape all three.
    const QString mcu = QStringLiteral("18F#$") + QChar(0x03A9);
    QRect bounds;
    {
        auto form = start();
        form->Splitter1->setSizes({420, 600});
        // Turning Tessel3 off is what lets the dialect box appear; the assertion below depends on
        // this order.
        form->Tessel3_CheckBox->setChecked(false);
        form->CommentsCheckBox->setChecked(false);
        form->HeaderCheckBox->setChecked(false);
        form->CommentColumn->setValue(52);
        form->CStyleRadio->setChecked(true);
        ASSERT_TRUE(form->DialectComboBox->isVisible());
        form->DialectComboBox->setCurrentIndex(1);
        form->CPU_ComboBox->setEditText(mcu);
        form->move(40, 50);
        form->resize(900, 600);
        // Uses frameGeometry because the stored width and top include the frame.
        bounds = form->frameGeometry(); // stored with the frame
        close(std::move(form));
    }
    // The expected value shows '#' and '$' stored as '#' plus their hexadecimal code, and Ω as '$'
    // plus four hexadecimal digits.
    EXPECT_EQ(stored(mainKey, QStringLiteral("CPU_ComboBox.Text")),
              QStringLiteral("18F#23#24$03A9"));
    EXPECT_EQ(stored(mainKey, QStringLiteral("WindowState")), QStringLiteral("wsNormal"));
    EXPECT_EQ(stored(mainKey, QStringLiteral("CStyleRadio.Checked")), QStringLiteral("True"));
    EXPECT_EQ(stored(mainKey, QStringLiteral("DialectComboBox.Text")), QStringLiteral("pic-as"));
    EXPECT_EQ(stored(windowKey, QStringLiteral("width")), QString::number(bounds.width()));
    EXPECT_EQ(stored(windowKey, QStringLiteral("top")), QString::number(bounds.y()));

    auto form = start();
    EXPECT_EQ(form->Splitter1->sizes().value(0), 420);
    EXPECT_FALSE(form->Tessel3_CheckBox->isChecked());
    EXPECT_FALSE(form->CommentsCheckBox->isChecked());
    // A disabled comment column proves that restoring the unchecked box ran its toggle handler,
    // not just its checked state.
    EXPECT_FALSE(form->CommentColumn->isEnabled()) << "the restored check box ran its handler";
    EXPECT_FALSE(form->HeaderCheckBox->isChecked());
    EXPECT_TRUE(form->Verify_CheckBox->isChecked());
    EXPECT_EQ(form->CommentColumn->value(), 52);
    EXPECT_EQ(form->CPU_ComboBox->currentText(), mcu);
    // The style and the dialect reach the document as well as their controls.
    EXPECT_TRUE(form->CStyleRadio->isChecked());
    EXPECT_EQ(form->outputOptions().style, OutputStyle::C);
    EXPECT_TRUE(form->DialectComboBox->isVisible());
    EXPECT_EQ(form->DialectComboBox->currentText(), QStringLiteral("pic-as"));
    EXPECT_EQ(form->outputOptions().dialect, AssemblerDialect::PicAs);
    EXPECT_EQ(form->frameGeometry(), bounds);
    EXPECT_TRUE(form->session().tree().isEmpty()) << "restoring the MCU box loads nothing";
}

TEST_F(Restart, ClosedMaximisedOpensMaximisedOverTheLastNormalBounds)
{
    QRect bounds;
    {
        auto form = start();
        form->setGeometry(60, 70, 800, 500);
        bounds = form->frameGeometry();
        close(std::move(form));
    }
    {
        auto form = start();
        form->showMaximized();
        // Gives the window system time to apply the state change before the close records it.
        QTest::qWait(20);
        close(std::move(form));
    }
    EXPECT_EQ(stored(mainKey, QStringLiteral("WindowState")), QStringLiteral("wsMaximized"));
    // Although the window closed maximised, the stored width is still the normal bounds from the
    // first session.
    EXPECT_EQ(stored(windowKey, QStringLiteral("width")), QString::number(bounds.width()));

    auto form = start();
    EXPECT_TRUE(form->isMaximized());
    form->showNormal();
    QTest::qWait(20);
    EXPECT_EQ(form->frameGeometry(), bounds);
}

TEST_F(Restart, ClosedMinimisedOpensNormalAtItsNormalBounds)
{
    for (const bool fromMaximised : {false, true}) {
        SCOPED_TRACE(fromMaximised ? "minimised from maximised" : "minimised");
        QRect bounds;
        {
            auto form = start();
            // The bool adds 0 or 1, so the two passes use different bounds and a value left from
            // the first pass cannot satisfy the second.
            form->setGeometry(30 + fromMaximised, 40, 700, 450);
            bounds = form->frameGeometry();
            if (fromMaximised)
                form->showMaximized();
            form->showMinimized();
            QTest::qWait(20);
            close(std::move(form));
        }
        // A minimised close stores wsNormal even when the window was maximised before it was
        // minimised.
        EXPECT_EQ(stored(mainKey, QStringLiteral("WindowState")), QStringLiteral("wsNormal"));
        auto form = start();
        EXPECT_FALSE(form->isMinimized());
        EXPECT_FALSE(form->isMaximized());
        EXPECT_EQ(form->frameGeometry(), bounds);
        close(std::move(form));
    }
}

int main(int argc, char **argv)
{
    // The QApplication must exist before any widget is made, so it is created before the tests
    // run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
