/*
 * Breaks a caption into lines and computes where its text, underline, icon and focus rectangle go.
 * ParseAccessKey() finds the marker position, which has to be in the state before LayoutCaption()
 * runs, because that removes the marker and follows the key through the line breaks. Wrapper
 * consumes the text from the front, one emitted line at a time, and keeps the key's line and its
 * position there. Placement then builds on itself: the lines first, then the rectangle around
 * them, then the underline and the icon.
 */
#include "controls/button/CaptionLayout.h"

#include "controls/button/ButtonShape.h"
#include "controls/button/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

QString withoutTrailingBlanks(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// The word-wrapping state machine of one layout; positions in T count from 1
// where the comments say "position", as the caption rules are written.
class Wrapper
{
public:
    Wrapper(const TextMeasurer &m, CaptionLayoutState &st, QString text, int restAtStart)
        : m_measure(m), m_st(st), T(std::move(text)), rest(restAtStart)
    {
    }

    // Moves the first lineLen characters of T into the next line. Lines already holds one blank
    // entry, so an empty caption adds nothing and still leaves a line for the placement code to
    // read.
    void emitLine()
    {
        if (T.isEmpty())
            return;
        m_st.Lines.resize(lineCount + 1);
        const QString L = withoutTrailingBlanks(T.left(lineLen));
        if (!found && rest != 0) {
            if (rest > L.size()) {
                // rest counts within the remaining T, so it drops by the emitted text and the one
                // blank at the break: with "Save as" and rest 7, emitting "Save" leaves 7 - 4 - 1
                // = 2, the "s" of "as".
                rest = rest - L.size() - 1;
            } else {
                m_st.UnderlineLength = static_cast<qint16>(m_measure.Measure(T.mid(rest - 1, 1)).width());
                keyLine = lineCount;
                found = true;
            }
        }
        const QSize size = m_measure.Measure(L);
        CaptionLine &line = m_st.Lines[lineCount];
        line.Text = L;
        line.Width = size.width();
        line.Height = size.height();
        ++lineCount;
        T.remove(0, lineLen);
    }

    // Shortens the too-wide first word with "...". Returns false, leaving T as
    // it was, when the result would not be shorter than T: repeating such a
    // step could never finish the layout.
    bool shorten(qint16 avail, const QString &cand, int pos)
    {
        const int cw = m_measure.Measure(T.left(cand.size())).width();
        int k = 1;
        if (cw != 0) {
            // Scales the length of T by the share of the word that fits, then halves it: avail 40,
            // cw 80 and 20 characters give 10, so k is 5, which ends as two letters plus the dots.
            // The clamp keeps the cast to int in range.
            const double x = std::floor(static_cast<double>(avail) / cw * T.size());
            const double clamped = std::clamp(x, -1e9, 1e9);
            k = static_cast<int>(clamped) / 2;
        }
        if (k < 1)
            k = 1;
        // Never keep the whole word and the blank after it: the same word
        // would come back first and be shortened again without end.
        const int kept = k > 4 ? k - 3 : k;
        if (kept >= pos)
            k = std::max(1, pos - 1);
        QString S = T.left(k);
        if (S.size() > 4)
            S.chop(3);
        S += QStringLiteral("...");
        QString shortened = S + T.mid(pos);
        if (shortened.size() >= T.size())
            return false;
        T = shortened;
        searchStart = 0;
        return true;
    }

    // Wraps greedily: lineLen remembers the last blank up to which the text fitted, and the line
    // is emitted once the next word makes it too wide. If "Save all" fits and "Save all files"
    // does not, lineLen is 9 and "files " stays in T. The blank added at the end lets the last
    // word be found like the others.
    void wrap(qint16 avail, int maxLines)
    {
        T += QLatin1Char(' ');
        searchStart = 0;
        // A hard bound on top of the progress rules above.
        for (int guard = 0; guard < 100000; ++guard) {
            const int idx = T.indexOf(QLatin1Char(' '), searchStart);
            const int pos = idx < 0 ? 0 : idx + 1;
            if (lineCount == maxLines)
                return;
            if (pos == 0) {
                // Only a shortened word leaves lineLen at 0 here; the rest of
                // the text is then the last line rather than being dropped.
                if (lineLen == 0)
                    lineLen = T.size();
                emitLine();
                return;
            }
            const QString cand = withoutTrailingBlanks(T.left(pos));
            const int cw = m_measure.Measure(cand).width();
            if (cw > avail && lineLen != 0) {
                // lineLen keeps the length of the line just emitted: a too-wide
                // first word of the next line is then cut at that length, and
                // at the line limit the closing emitLine() shows the next line.
                emitLine();
                searchStart = 0;
                continue;
            }
            lineLen = pos;
            searchStart = pos;
            // A first word that is too wide by itself is shortened and measured again, hence
            // lineLen 0. If it cannot get shorter, lineLen stays at pos and the word becomes a
            // line of its own.
            if (cw > avail) {
                if (shorten(avail, cand, pos))
                    lineLen = 0;
            }
        }
    }

    const TextMeasurer &m_measure;
    CaptionLayoutState &m_st;
    QString T;
    // Position of the access key, from 1, in what is left of T, or 0 for none; once found is set,
    // it is the position within line keyLine.
    int rest = 0;
    bool found = false;
    int keyLine = 0;
    int lineCount = 0;
    int lineLen = 0;
    int searchStart = 0;
};

int pick(int style, int v0, int v1, int v2, int v3)
{
    switch (style) {
    case 1: return v1;
    case 2: return v2;
    case 3: return v3;
    default: return v0;
    }
}

} // namespace

AccessKey CaptionLayout::ParseAccessKey(const QString &caption)
{
    AccessKey result;
    int start = 1;
    int pairs = 0;
    for (;;) {
        const int i = caption.indexOf(QLatin1Char('&'), start - 1) + 1;
        if (i == 0)
            return result;
        const int pair = caption.indexOf(QStringLiteral("&&"), start - 1) + 1;
        if (pair == i) {
            start = i + 2;
            ++pairs;
            continue;
        }
        result.hasMarker = true;
        // Each pair before the marker later shrinks to one character: in "A&&B&Cd" the marker is
        // at 5, and 5 - 1 = 4 is its place in "A&B&Cd". Once the marker is removed, the same
        // position names the "C".
        result.position = static_cast<qint16>(i - pairs);
        result.key = caption.mid(i, 1).toLower();
        return result;
    }
}

void CaptionLayout::LayoutCaption(const CaptionLayoutInput &in, const TextMeasurer &measurer,
                                  CaptionLayoutState &st)
{
    const int W = in.width;
    const int H = in.height;
    const int style = ButtonShape::effectiveStyle(in.buttonStyle);
    const int orient = in.orientation;

    st.Lines = QVector<CaptionLine>(1);
    QString T = in.caption;
    T.replace(QStringLiteral("&&"), QStringLiteral("&"));
    // Has to follow the collapsing of pairs, since AccessKeyPos counts in the collapsed text.
    if (st.AccessKeyPos > 0 && st.AccessKeyPos <= T.size())
        T.remove(st.AccessKeyPos - 1, 1);

    int iconSpace = 0;
    const int px = in.iconSize * 8;
    if (in.iconLoaded) {
        if (in.caption.isEmpty()) {
            st.IconX = (W - px) / 2;
            st.IconY = (H - px) / 2;
            // Shifts the icon by half a slant, 9 pixels left for style 1 and right for style 3;
            // style 2 slants on both sides and needs no shift.
            if (style != 0)
                st.IconX = st.IconX - pick(style, 0, 18, 0, -18) / 2;
            return;
        }
        iconSpace = px + 5;
    }

    Wrapper wr(measurer, st, T, st.AccessKeyPos);
    qint16 avail = 0;
    qint16 cross = 0;
    if (orient != 0) {
        avail = static_cast<qint16>(H - 12 - iconSpace);
        cross = static_cast<qint16>(W);
    } else {
        // Slanted sides cost extra room: W = 100 with style 2 and a 16-pixel icon leaves 100 - 21
        // - 6 - 42 = 31.
        avail = static_cast<qint16>(W - iconSpace - 6 - pick(style, 6, 18, 42, 18));
        cross = static_cast<qint16>(H);
    }
    const QSize m0 = measurer.Measure(T);
    const int w0 = m0.width();
    const int h0 = m0.height();
    // A single word is never wrapped: shortening could only replace it with
    // "...", and a line wider than the button is drawn clipped instead.
    const bool oneWord = !T.contains(QLatin1Char(' '));
    if (w0 > avail && h0 <= cross && !oneWord) {
        int maxLines = h0 != 0 ? cross / h0 : 0;
        if (maxLines == 0)
            maxLines = 1;
        wr.wrap(avail, maxLines);
    } else {
        wr.lineLen = wr.T.size();
    }
    // Emits the whole caption when it was not wrapped, or one further line when wrap() stopped at
    // its limit; after a wrap that used up T it does nothing.
    wr.emitLine();

    // Placement.
    QVector<CaptionLine> &Lines = st.Lines;
    const int n = Lines.size();
    int iconSpace2 = in.iconSize * 8 + 5;
    // The icon stands right beside the text, so text aligned to the side away from the icon needs
    // no room for it.
    if (!in.iconLoaded || (in.iconAlignment == 1 && in.alignment == 0)
        || (in.iconAlignment == 0 && in.alignment == 2))
        iconSpace2 = 0;
    for (int i = 0; i < n; ++i) {
        CaptionLine &L = Lines[i];
        if (orient != 0) {
            const int left0 = (W - n * L.Height) / 2;
            const int base = orient == 1 ? 0 : -W;
            const int far = orient == 1 ? H : 0;
            // abs() folds both turns into one formula. With W = 60 and two lines of height 15,
            // left0 is 15: orientation 1 stacks them at 15 and 30, orientation 2 at 45 and 30,
            // from right to left.
            L.X = std::abs(i * h0 + base + left0);
            switch (in.alignment) {
            case 0:
                L.Y = std::abs(far - iconSpace2 - 6);
                break;
            case 1: {
                int shift = iconSpace2 / 2;
                const bool positive = (orient == 1 && in.iconAlignment == 0)
                    || (orient != 1 && in.iconAlignment == 1);
                if (!positive)
                    shift = -shift;
                L.Y = std::abs(far - (H - L.Width) / 2) - shift;
                break;
            }
            case 2:
                L.Y = H - std::abs(far - (L.Width + iconSpace2 + 6));
                break;
            default:
                break;
            }
        } else {
            const int top0 = (H - n * L.Height) / 2;
            L.Y = i * L.Height + top0;
            switch (in.alignment) {
            case 0:
                L.X = iconSpace2 + pick(style, 6, 6, 18, 18);
                break;
            case 1: {
                int shift = 0;
                if (in.iconLoaded) {
                    const int b = pick(style, 0, 18, 0, 0);
                    // Centres text and icon as a pair: a 16-pixel icon on the left moves unslanted
                    // text right by 21 / 2 = 10.
                    shift = in.iconAlignment == 0 ? (iconSpace2 - b) / 2 : -((iconSpace2 + b) / 2);
                } else {
                    shift = pick(style, 0, -18, 0, 18) / 2;
                }
                L.X = (W - L.Width) / 2 + shift;
                break;
            }
            case 2:
                L.X = W - (L.Width + iconSpace2 + pick(style, 6, 18, 18, 6));
                break;
            default:
                break;
            }
        }
    }

    // Focus rectangle around all lines.
    const CaptionLine &first = Lines.first();
    const CaptionLine &last = Lines.last();
    int maxWidth = 0;
    for (const CaptionLine &L : Lines)
        maxWidth = std::max(maxWidth, L.Width);
    PixelRect r;
    // Text of orientation 1 runs upward from L.Y, so its top is Y - Width; the other turn runs
    // downward from L.Y.
    if (orient == 1) {
        r.left = first.X;
        r.right = last.X + last.Height;
        r.top = H;
        for (const CaptionLine &L : Lines)
            r.top = std::min(r.top, std::abs(L.Y - L.Width));
        r.bottom = r.top + maxWidth;
    } else if (orient != 0) {
        r.left = last.X - first.Height;
        r.right = first.X;
        r.top = H;
        for (const CaptionLine &L : Lines)
            r.top = std::min(r.top, L.Y);
        r.bottom = r.top + maxWidth;
    } else {
        r.top = first.Y;
        r.bottom = last.Y + first.Height;
        r.left = W;
        for (const CaptionLine &L : Lines)
            r.left = std::min(r.left, L.X);
        r.right = r.left + maxWidth;
    }

    if (wr.found) {
        const CaptionLine &L = Lines[wr.keyLine];
        const int w = measurer.Measure(L.Text.left(wr.rest)).width();
        if (orient == 0) {
            // w reaches to the end of the key character, so taking off that character's width
            // gives its start: 20 + 13 - 7 = 26.
            st.UnderlineX = L.X + w - st.UnderlineLength;
            st.UnderlineY = L.Y + L.Height;
        } else if (orient == 1) {
            st.UnderlineX = L.X + L.Height;
            st.UnderlineY = L.Y - w;
        } else {
            st.UnderlineX = L.X - L.Height;
            st.UnderlineY = L.Y + w - st.UnderlineLength;
        }
    }

    if (in.iconLoaded) {
        if (orient != 0) {
            st.IconX = (r.right - r.left - px) / 2 + r.left;
            const bool before = in.iconAlignment == 0;
            if (orient == 2)
                st.IconY = before ? r.top - px - 5 : r.bottom + 5;
            else
                st.IconY = before ? r.bottom + 5 : r.top - px - 5;
        } else {
            st.IconX = in.iconAlignment != 0 ? r.right + 5 : r.left - px - 5;
            st.IconY = (r.bottom - r.top - px) / 2 + r.top;
        }
    }

    // The margin comes last because the icon is placed 5 pixels from the bare text block.
    st.FocusRect = PixelRect{r.left - 3, r.top - 3, r.right + 1, r.bottom + 1};
}
