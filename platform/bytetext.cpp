#include "bytetext.h"

#include "filehooks.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace rt {

namespace {

constexpr char16_t EscapeBase = 0xDC00;  // byte b >= 0x80 is carried as EscapeBase + b

QStringEncoder encoderOfCodePage()
{
    const QByteArray name = fileHooks().codePage();
    return name.isEmpty()
        ? QStringEncoder(QStringConverter::System, QStringConverter::Flag::Stateless)
        : QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
}

QStringDecoder decoderOfCodePage()
{
    const QByteArray name = fileHooks().codePage();
    return name.isEmpty()
        ? QStringDecoder(QStringConverter::System, QStringConverter::Flag::Stateless)
        : QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
}

// A lone low surrogate in the escape range; the low half of a real surrogate pair (U+1F482
// ends in U+DC82) is a character, not a byte.
bool isEscape(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF
        && (i == 0 || !text[i - 1].isHighSurrogate());
}

// Text without escapes, ASCII as itself (every code page here agrees on it, NUL included),
// the rest through the system code page.
void appendEncoded(QByteArray& out, QStringView text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].unicode() < 0x80) {
            out.append(static_cast<char>(text[i].unicode()));
            ++i;
            continue;
        }
        // At least one unit a round, so text that does hold an escape still ends.
        qsizetype end = i + 1;
        while (end < text.size() && text[end].unicode() >= 0x80 && !isEscape(text, end))
            ++end;
        QStringEncoder encoder = encoderOfCodePage();
        out.append(encoder.encode(text.mid(i, end - i)));
        i = end;
    }
}

QByteArray encoded(QStringView text)
{
    QByteArray out;
    appendEncoded(out, text);
    return out;
}

QString decodedBySystem(std::string_view bytes)
{
    QStringDecoder decoder = decoderOfCodePage();
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The one character that the first n bytes stand for, when they stand for exactly one that
// encodes back to them.
std::optional<QString> oneCharacter(std::string_view bytes)
{
    const QString text = decodedBySystem(bytes);
    const bool single = text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate());
    if (!single || text[0].isLowSurrogate())
        return std::nullopt;
    const QByteArray back = encoded(text);
    if (std::string_view(back.constData(), static_cast<std::size_t>(back.size())) != bytes)
        return std::nullopt;
    return text;
}

}  // namespace

QString fromBytes(std::string_view bytes)
{
    // The common case: the code page explains every byte.
    QString text = decodedBySystem(bytes);
    const QByteArray back = encoded(text);
    if (std::string_view(back.constData(), static_cast<std::size_t>(back.size())) == bytes)
        return text;

    // Character by character: the shortest run of bytes that is one character and comes back
    // as the same bytes; a byte that starts none is escaped.
    text.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            text.append(QChar(char16_t(byte)));
            ++i;
            continue;
        }
        std::optional<QString> character;
        std::size_t length = 1;
        for (; length <= 4 && i + length <= bytes.size(); ++length)
            if ((character = oneCharacter(bytes.substr(i, length))))
                break;
        if (character) {
            text.append(*character);
            i += length;
        } else {
            text.append(QChar(char16_t(EscapeBase + byte)));
            ++i;
        }
    }
    return text;
}

QByteArray toBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && !isEscape(text, end))
            ++end;
        appendEncoded(out, QStringView(text).mid(i, end - i));
        for (; end < text.size() && isEscape(text, end); ++end)
            out.append(static_cast<char>(text[end].unicode() - EscapeBase));
        i = end;
    }
    return out;
}

QString firstUnstorable(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].unicode() < 0x80 || isEscape(text, i)) {
            ++i;
            continue;
        }
        const qsizetype length
            = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                               : 1;
        const QStringView character = QStringView(text).mid(i, length);
        // Stored is what comes back: a substitute or a look-alike does not.
        const QByteArray bytes = encoded(character);
        if (decodedBySystem(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
            != character)
            return character.toString();
        i += length;
    }
    return {};
}

bool holdsEscapes(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isEscape(text, i))
            return true;
    return false;
}

}  // namespace rt
