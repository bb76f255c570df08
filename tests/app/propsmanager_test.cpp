/*
 * Tests TPropsManager, which saves "Object.Property" values of a window's named controls to a
 * registry-style store under one key and sets them back on load. Each test points XDG_CONFIG_HOME
 * at its own temporary folder, so every test starts with an empty store. SettingsWindow stands in
 * for the main window's controls, and manager() wires a manager to it. The tests cover value
 * escaping, a full save-and-load round trip, creating missing keys, skipping bad values, control
 * limits and name case.
 */
#include "propsmanager.h"
#include "registrystore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Lets gtest print QString values in failure messages as quoted text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The key every test saves under; a backslash starts a subkey, as windowKey does below.
const QString mainKey = QStringLiteral("Software\\Tarnwell\\Orvex");

// The controls the main settings reach, under the main window's names.
class SettingsWindow : public QWidget {
public:
    // Panel1's 290 minimum and the non-collapsible splitter are the limits a restored width has to
    // obey.
    SettingsWindow()
    {
        setObjectName(QStringLiteral("Form1"));
        auto *splitter = new QSplitter(this);
        splitter->setObjectName(QStringLiteral("Splitter1"));
        auto *panel1 = new QWidget;
        panel1->setObjectName(QStringLiteral("Panel1"));
        panel1->setMinimumWidth(290);
        auto *panel4 = new QWidget;
        panel4->setObjectName(QStringLiteral("Panel4"));
        splitter->addWidget(panel1);
        splitter->addWidget(panel4);
        splitter->setChildrenCollapsible(false);
        (new QHBoxLayout(this))->addWidget(splitter);

        // All four boxes start checked, so a restored "False" shows as a change and a skipped
        // value leaves a box checked.
        for (const char *name :
             {"Tessel3_CheckBox", "CommentsCheckBox", "HeaderCheckBox", "Verify_CheckBox"}) {
            auto *box = new QCheckBox(panel1);
            box->setObjectName(QLatin1String(name));
            box->setChecked(true);
        }
        // Looked up by name because the loop above keeps no pointers.
        comments = findChild<QCheckBox *>(QStringLiteral("CommentsCheckBox"));
        column = new QSpinBox(panel1);
        column->setObjectName(QStringLiteral("CommentColumn"));
        // The 0..80 range is the limit RestoredValuesObeyTheControlsLimits checks: a stored 200
        // comes back as 80.
        column->setRange(0, 80);
        column->setValue(30);
        mcu = new QComboBox(panel1);
        mcu->setObjectName(QStringLiteral("CPU_ComboBox"));
        mcu->setEditable(true);
        mcu->setEditText(QStringLiteral("Select an MCU"));
        // Unchecking the comments box disables the column; a test checks that a restore runs this
        // handler.
        connect(comments, &QCheckBox::toggled, column, &QWidget::setEnabled);
        // Counts value changes, so a test can tell whether a restore set the value (1) or left it
        // alone (0).
        connect(column, &QSpinBox::valueChanged, this, [this] { ++columnChanges; });
        resize(1052, 678);
    }
    // The width of the splitter's first pane, which is Panel1; 0 if the splitter has no panes.
    int panelWidth() const { return findChild<QSplitter *>()->sizes().value(0); }

    QCheckBox *comments;
    QSpinBox *column;
    QComboBox *mcu;
    int columnChanges = 0;
};

class PropsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }

    // The window is the parent, so the window deletes the manager. Template is the window whose
    // child names the properties refer to. The properties are saved in the order they are listed.
    TPropsManager &manager(SettingsWindow &w, const QStringList &properties)
    {
        auto *m = new TPropsManager(&w);
        m->Template = &w;
        m->IniSection = mainKey;
        m->Properties = properties;
        return *m;
    }
    void store(const QString &name, const RegistryValue &value)
    {
        // Writes one value under mainKey. A failed write records a fatal failure.
        ASSERT_TRUE(
            RegistryStore().update([&](RegistryData &d) { d.setValue(mainKey, name, value); }));
    }
    static ino_t inode(const QString &path)
    {
        // Returns 0 when stat fails. Comparing inodes shows whether the store file was replaced,
        // because a write renames a new file over the old one.
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
    const RegistryValue *stored(const RegistryData &data, const QString &name)
    {
        // Null when either the key or the value is absent.
        const RegistryData::Key *key = data.key(mainKey);
        return key ? RegistryData::value(*key, name) : nullptr;
    }

    QTemporaryDir config;
    const QStringList mainSettings = {
        QStringLiteral("Panel1.Width"),
        QStringLiteral("Splitter1.left"),
        QStringLiteral("Tessel3_CheckBox.Checked"),
        QStringLiteral("CommentsCheckBox.Checked"),
        QStringLiteral("CommentColumn.Value"),
        QStringLiteral("HeaderCheckBox.Checked"),
        QStringLiteral("Verify_CheckBox.Checked"),
        QStringLiteral("CPU_ComboBox.Text"),
    };
};

} // namespace

TEST(ValueEscaping, EscapesAndRestoresEveryCharacterClass)
{
    // The cases show the scheme. Control characters and the two escape signs become # plus two hex
    // digits. Characters above U+00FF become $ plus four hex digits. Everything else stays as it
    // is, including é, no-break space and DEL.
    const struct {
        QString text;
        QString stored;
    } cases[] = {
        {QStringLiteral("Select an MCU"), QStringLiteral("Select an MCU")},
        {QStringLiteral("A#B"), QStringLiteral("A#23B")},
        {QStringLiteral("$"), QStringLiteral("#24")},
        {QStringLiteral("\t\r\n") + QChar(0) + QChar(0x1F), QStringLiteral("#09#0D#0A#00#1F")},
        {QString(QChar(0x03A9)) + QChar(0xFFFF), QStringLiteral("$03A9$FFFF")},
        {QString::fromUtf8("caf\xc3\xa9 \xc2\xa0~") + QChar(0x7F),
         QString::fromUtf8("caf\xc3\xa9 \xc2\xa0~") + QChar(0x7F)},
        // Text that looks like escapes must come back as written, not decoded twice.
        {QStringLiteral("#23$0024#2423"), QStringLiteral("#2323#240024#232423")},
        {QStringLiteral("PIC16F1827$"), QStringLiteral("PIC16F1827#24")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TPropsManager::escapeValue(c.text), c.stored) << c.text.toStdString();
        EXPECT_EQ(TPropsManager::unescapeValue(c.stored), c.text) << c.stored.toStdString();
    }
    // Escapes cut short or with other digits stay as they are; lower-case digits are read.
    for (const QString &stored : {QStringLiteral("#2"), QStringLiteral("x$03A"),
                                  QStringLiteral("#zz"), QStringLiteral("$12G4")})
        EXPECT_EQ(TPropsManager::unescapeValue(stored), stored);
    // Lower-case hex digits decode too: $03a9 becomes Ω and #2a becomes '*'.
    EXPECT_EQ(TPropsManager::unescapeValue(u"$03a9#2a"), QString(QChar(0x03A9)) + QLatin1Char('*'));
}

TEST_F(PropsManagerTest, SavedSettingsComeBackInANewWindow)
{
    // Mixes both escape signs, a tab and Ω. It is stored as "16F#23#24#09$03A9".
    const QString mcuText = QStringLiteral("16F#$\t") + QChar(0x03A9);
    int width = 0;
    {
        SettingsWindow w;
        w.show();
        // The width is read back because the splitter may adjust the sizes it was asked for.
        w.findChild<QSplitter *>()->setSizes({400, 600});
        width = w.panelWidth();
        ASSERT_GT(width, 300);
        w.comments->setChecked(false);
        w.findChild<QCheckBox *>(QStringLiteral("Verify_CheckBox"))->setChecked(false);
        w.column->setValue(44);
        w.mcu->setEditText(mcuText);
        // The window and its manager are destroyed at the end of this block, before the store is
        // read.
        manager(w, mainSettings).SaveProps();
    }
    const RegistryData data = RegistryStore().load();
    // Panel1.Width and Splitter1.left both store the width of the first pane.
    EXPECT_EQ(stored(data, QStringLiteral("Panel1.Width"))->text, QString::number(width));
    EXPECT_EQ(stored(data, QStringLiteral("Splitter1.left"))->text, QString::number(width));
    EXPECT_EQ(stored(data, QStringLiteral("CommentsCheckBox.Checked"))->text,
              QStringLiteral("False"));
    EXPECT_EQ(stored(data, QStringLiteral("CPU_ComboBox.Text"))->text,
              QStringLiteral("16F#23#24#09$03A9"));
    // The store holds exactly one value per listed property, so nothing extra is written.
    EXPECT_EQ(data.key(mainKey)->values.size(), mainSettings.size());
    EXPECT_EQ(data.key(mainKey)->values[1].name, QStringLiteral("Splitter1.left"))
        << "named as listed";

    SettingsWindow w;
    w.show();
    // A new window with a new manager restores into controls that still have their defaults.
    manager(w, mainSettings).LoadProps();
    EXPECT_EQ(w.panelWidth(), width);
    EXPECT_FALSE(w.comments->isChecked());
    EXPECT_FALSE(w.column->isEnabled()) << "restoring a check box runs its handler";
    EXPECT_FALSE(w.findChild<QCheckBox *>(QStringLiteral("Verify_CheckBox"))->isChecked());
    EXPECT_TRUE(w.findChild<QCheckBox *>(QStringLiteral("HeaderCheckBox"))->isChecked());
    EXPECT_EQ(w.column->value(), 44);
    // The column changed exactly once, so the restore set the value a single time.
    EXPECT_EQ(w.columnChanges, 1);
    EXPECT_EQ(w.mcu->currentText(), mcuText);
}

// With no store yet, loading creates the key with no values and changes no control.
TEST_F(PropsManagerTest, FirstLoadCreatesTheEmptyKeyAndKeepsDefaults)
{
    SettingsWindow w;
    w.show();
    const int width = w.panelWidth();
    manager(w, mainSettings).LoadProps();
    const RegistryData data = RegistryStore().load();
    ASSERT_NE(data.key(mainKey), nullptr);
    EXPECT_TRUE(data.key(mainKey)->values.isEmpty());
    EXPECT_EQ(w.panelWidth(), width);
    EXPECT_EQ(w.column->value(), 30);
    EXPECT_EQ(w.columnChanges, 0);
    EXPECT_EQ(w.mcu->currentText(), QStringLiteral("Select an MCU"));
}

// A load that leaves a missing key writes nothing; CreateKeys then makes every missing key in
// one write and leaves a store that has them all untouched.
TEST_F(PropsManagerTest, LeftKeysAreMadeByOneLaterWrite)
{
    const QString windowKey = mainKey + QStringLiteral("\\Window");
    SettingsWindow w;
    // With MissingKey::Leave, a missing key makes LoadProps return false, and no store file is
    // created.
    EXPECT_FALSE(manager(w, mainSettings).LoadProps(TPropsManager::MissingKey::Leave));
    EXPECT_FALSE(QFile::exists(RegistryStore::userStorePath()));

    // Creates both missing keys in a single write.
    TPropsManager::CreateKeys({windowKey, mainKey});
    RegistryData data = RegistryStore().load();
    ASSERT_NE(data.key(mainKey), nullptr);
    ASSERT_NE(data.key(windowKey), nullptr);
    EXPECT_TRUE(data.key(mainKey)->values.isEmpty());
    EXPECT_TRUE(data.key(windowKey)->values.isEmpty());

    // With both keys there, the file is not replaced again (a write renames a new file over it).
    store(QStringLiteral("CommentColumn.Value"), RegistryValue::fromString(QStringLiteral("44")));
    // With both keys already present, a second CreateKeys must leave the same file in place.
    const ino_t before = inode(RegistryStore::userStorePath());
    TPropsManager::CreateKeys({windowKey, mainKey});
    EXPECT_EQ(inode(RegistryStore::userStorePath()), before);

    // A key that is there is restored whatever the choice for a missing one.
    EXPECT_TRUE(manager(w, mainSettings).LoadProps(TPropsManager::MissingKey::Leave));
    EXPECT_EQ(w.column->value(), 44);

    // Restoring from a store read once needs the file no more, and writes none.
    store(QStringLiteral("CommentColumn.Value"), RegistryValue::fromString(QStringLiteral("52")));
    const RegistryData read = RegistryStore().load();
    // The file is removed to prove that LoadProps(read) takes its values only from the data passed
    // in.
    ASSERT_TRUE(QFile::remove(RegistryStore::userStorePath()));
    EXPECT_TRUE(manager(w, mainSettings).LoadProps(read));
    EXPECT_EQ(w.column->value(), 52);
    TPropsManager &elsewhere = manager(w, mainSettings);
    elsewhere.IniSection = mainKey + QStringLiteral("\\Elsewhere");
    // Returns false for a key that the given data lacks, and still writes no file.
    EXPECT_FALSE(elsewhere.LoadProps(read)) << "a key the store lacks";
    EXPECT_FALSE(QFile::exists(RegistryStore::userStorePath()));
}

// Each stored value that cannot be used is passed over; the entries after it still load.
TEST_F(PropsManagerTest, UnusableValuesAreSkippedOneByOne)
{
    // Each value is unusable for a different reason: not a number, a DWORD where text is expected,
    // a word not read as a boolean, an empty string, and a number too large for an int.
    const struct {
        const char *name;
        RegistryValue value;
    } bad[] = {
        {"Panel1.Width", RegistryValue::fromString(QStringLiteral("abc"))},
        {"Splitter1.left", RegistryValue::fromDword(500)},
        {"Tessel3_CheckBox.Checked", RegistryValue::fromString(QStringLiteral("Yes"))},
        {"HeaderCheckBox.Checked", RegistryValue::fromString(QString())},
        {"CommentColumn.Value", RegistryValue::fromString(QStringLiteral("99999999999"))},
    };
    for (const auto &b : bad)
        store(QLatin1String(b.name), b.value);
    // Lower-case "false" is accepted, so a value that loads follows the bad ones.
    store(QStringLiteral("Verify_CheckBox.Checked"),
          RegistryValue::fromString(QStringLiteral("false")));
    store(QStringLiteral("CPU_ComboBox.Text"),
          RegistryValue::fromString(QStringLiteral("18F4550")));

    SettingsWindow w;
    w.show();
    const int width = w.panelWidth();
    QStringList properties = mainSettings;
    // Adds an unknown object, an unknown property and an empty name. These are skipped as well,
    // and the entries after them still load.
    properties.insert(1, QStringLiteral("NoSuchPanel.Width"));
    properties.insert(2, QStringLiteral("Panel1.NoSuchProperty"));
    properties.insert(3, QString());
    manager(w, properties).LoadProps();

    EXPECT_EQ(w.panelWidth(), width);
    EXPECT_TRUE(w.findChild<QCheckBox *>(QStringLiteral("Tessel3_CheckBox"))->isChecked());
    EXPECT_TRUE(w.findChild<QCheckBox *>(QStringLiteral("HeaderCheckBox"))->isChecked());
    EXPECT_EQ(w.column->value(), 30);
    EXPECT_FALSE(w.findChild<QCheckBox *>(QStringLiteral("Verify_CheckBox"))->isChecked());
    EXPECT_EQ(w.mcu->currentText(), QStringLiteral("18F4550"));
}

TEST_F(PropsManagerTest, RestoredValuesObeyTheControlsLimits)
{
    // A column of 200 is clamped to 80 and a width of 100 is raised to Panel1's 290 minimum.
    store(QStringLiteral("CommentColumn.Value"), RegistryValue::fromString(QStringLiteral("200")));
    store(QStringLiteral("Panel1.Width"), RegistryValue::fromString(QStringLiteral("100")));
    SettingsWindow w;
    w.show();
    manager(w, mainSettings).LoadProps();
    EXPECT_EQ(w.column->value(), 80);
    EXPECT_EQ(w.columnChanges, 1);
    EXPECT_EQ(w.panelWidth(), 290);
}

TEST_F(PropsManagerTest, NamesMatchWithoutCase)
{
    // The stored name and the listed property share this casing, so the test checks that the
    // lookup of CommentColumn and its Value property ignores case.
    store(QStringLiteral("commentcolumn.VALUE"), RegistryValue::fromString(QStringLiteral("12")));
    SettingsWindow w;
    manager(w, {QStringLiteral("commentcolumn.VALUE")}).LoadProps();
    EXPECT_EQ(w.column->value(), 12);
}

int main(int argc, char **argv)
{
    // QApplication is needed because the tests create and show widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
