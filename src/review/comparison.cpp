/*
 * Lists the differences between two configurations of one device. Each setting is compared by the
 * option index its field resolves to, and by its raw field bits only when neither side resolves.
 * Each word is then compared over its implemented bits. Both lists follow word order, and settings
 * inside a word keep setting order.
 */
#include "comparison.h"

#include "configtext.h"
#include "orvexerror.h"

Comparison Comparison::of(const Configuration &ours, const Configuration &theirs)
{
    // The word lists must be equally long, because the loops index `theirs` with the word and
    // setting positions of `ours`.
    if (normalizedDeviceName(ours.device()) != normalizedDeviceName(theirs.device()) ||
        ours.words().words().size() != theirs.words().words().size())
        throw OrvexError(QStringLiteral("A configuration of %1 cannot be compared with one of %2.")
                             .arg(ours.device(), theirs.device()));
    Comparison result;
    const QList<ConfigWord> &words = ours.words().words();
    for (int w = 0; w < words.size(); ++w) {
        const ConfigWord &word = words[w];
        for (int s = 0; s < word.settings.size(); ++s) {
            const int a = ours.optionOf(w, s);
            const int b = theirs.optionOf(w, s);
            // Two values of a field that tell the same option are the same choice; two values no
            // option has are only the same when their bits are.
            const bool same =
                a >= 0 || b >= 0 ? a == b : ours.fieldBits(w, s) == theirs.fieldBits(w, s);
            if (!same)
                result.m_settings.append({word.settings[s].name,
                                          ours.optionName(w, s),
                                          theirs.optionName(w, s),
                                          {w, s, a},
                                          {w, s, b}});
        }
        // Bits outside word.mask are dropped first, so with mask 0x3FFF the values 0x3FFF and
        // 0xFFFF give no word difference.
        const quint32 a = ours.values()[w] & word.mask;
        const quint32 b = theirs.values()[w] & word.mask;
        if (a != b)
            result.m_words.append({w, word.name, word.address, word.mask, a, b});
    }
    return result;
}
