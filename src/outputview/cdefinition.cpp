// The C lexer: C sources for XC8, where the configuration is written as #pragma config lines.

#include "lexerdefinition.h"

// The tables name only the fields that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace SyntaxColors;

LexerDefinition CLexerDefinition()
{
    constexpr std::uint32_t Identifier = 4, IdentOrSymbol = 12;

    LexerDefinition d;
    d.LexerName = QStringLiteral("C");
    d.Extentions = QStringLiteral("c h");
    d.LineComment = QStringLiteral("//");
    d.DefaultStyleName = QStringLiteral("Default");
    d.MarkedBlockStyle = QStringLiteral("Marked block");
    d.SkipSpaces = true;
    d.TokenTypeNames = {"Unknown", "Comment", "Identifier", "Symbol", "String", "Integer const",
                        "Float const", "Hex const", "Char const", "Preprocessor", "Label"};

    d.Formats = {
        {.DisplayName = "Default", .FontColor = clWindowText, .FormatType = ftCustomFont},
        {.DisplayName = "Comment", .FontColor = clGreen, .FontStyle = fsItalic},
        {.DisplayName = "Marked block", .FontColor = clHighlightText, .BgColor = clHighlight, .FormatType = ftColor},
        {.DisplayName = "Preprocessor", .FontColor = clTeal},
        {.DisplayName = "String", .FontColor = clBlue},
        {.DisplayName = "Number", .FontColor = clNavy, .FontStyle = fsBold},
        {.DisplayName = "Ident", .FontColor = clMaroon},
        {.DisplayName = "Key word", .FontColor = clWindowText, .FontStyle = fsBold},
        {.DisplayName = "Config Bits", .FontColor = clFuchsia},
    };

    // "#pragma" alone is a token, so that "config" and the names after it are tokens of their
    // own and can be told apart; any other directive is one token up to a comment or the line end.
    d.TokenRules = {
        {.DisplayName = "Comment", .StyleName = "Comment", .TokenType = 1, .Expression = "//.*"},
        {.DisplayName = "Block comment", .StyleName = "Comment", .TokenType = 1,
         .Expression = "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/"},
        {.DisplayName = "Pragma", .StyleName = "Preprocessor", .TokenType = 9,
         .Expression = "\\#[\\x20\\t]*pragma\\b"},
        {.DisplayName = "Preprocessor", .StyleName = "Preprocessor", .TokenType = 9,
         .Expression = "\\#[\\x20\\t]*\\w+([^\\r\\n/]|/[^\\r\\n/*])*"},
        {.DisplayName = "String", .StyleName = "String", .TokenType = 4,
         .Expression = "\"([^\"\\\\\\r\\n]|\\\\.)*\""},
        {.DisplayName = "Char", .StyleName = "String", .TokenType = 8,
         .Expression = "'([^'\\\\\\r\\n]|\\\\.)*'"},
        {.DisplayName = "Hex", .StyleName = "Number", .TokenType = 7, .Expression = "0x[\\da-f]+[ul]*"},
        {.DisplayName = "Number", .StyleName = "Number", .TokenType = 5, .Expression = "\\d+(\\.\\d+)?[ul]*"},
        {.DisplayName = "Ident", .StyleName = "Ident", .TokenType = 2, .Expression = "[a-z_]\\w*"},
        {.DisplayName = "Symbol", .TokenType = 3, .Expression = "[,=;:(){}<>+*/%&|^!~?.\\-\\[\\]]"},
    };

    const QStringList keyWords = {
        "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
        "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return",
        "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void",
        "volatile", "while", "_Bool"};

    d.BlockRules = {
        {.DisplayName = "Key words", .BlockType = btTagDetect, .StyleName = "Key word",
         .ConditionList = {{.CondType = tcEqual, .TagList = keyWords, .TokenTypes = Identifier}},
         .HighlightPos = cpBound},
        // The loaded device's new-style names, after "config" or "," as in the MPASM lexer.
        {.DisplayName = "NewStyle Config Bits", .BlockType = btTagDetect, .StyleName = "Config Bits",
         .ConditionList = {{.CondType = tcEqual, .TagList = {QString()}, .TokenTypes = 0, .IgnoreCase = false},
                           {.CondType = tcEqual, .TagList = {",", "config"}, .TokenTypes = IdentOrSymbol,
                            .IgnoreCase = true}},
         .HighlightPos = cpAny},
    };
    return d;
}
