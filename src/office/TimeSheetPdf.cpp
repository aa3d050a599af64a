// The printed time sheet: one page per employee (continued when a long period
// does not fit), the company and the period on top, a signature line below.
#include "office/OfficeExport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace OfficeExport {

namespace {

// Coordinates in points on A4 (595 x 842), margins included.
constexpr int kLeft = 50;
constexpr int kRight = 545;
constexpr int kTop = 50;
// Day rows may start down to kBottom - kSignatureSpace = 700; the space below is for the totals,
// the first footnote and the signature lines at 770.
constexpr int kBottom = 790;
constexpr int kRow = 15;
constexpr int kSignatureSpace = 90;

// The drawing code picks columns by their index in kColumns, so inserting or moving an entry means
// changing those indexes too.
struct Column
{
    const char *title;
    int x;
};
// Hours is the time from first IN to last OUT; the day result's figures follow as H:MM.
const Column kColumns[] = {{"Date", kLeft},          {"Day", kLeft + 55},        {"First IN", kLeft + 78},
                           {"Last OUT", kLeft + 128}, {"Hours", kLeft + 180},   {"Kind", kLeft + 214},
                           {"Worked", kLeft + 276},   {"Late", kLeft + 316},    {"Under", kLeft + 342},
                           {"OT", kLeft + 372},       {"Night", kLeft + 398},   {"Note", kLeft + 430}};

// Gives "Last, First", or a placeholder when both names are empty.
QString nameOf(const TimeSheetEmployee &e)
{
    QString name = e.lastName;
    if (!e.firstName.isEmpty())
        name += QStringLiteral(", ") + e.firstName;
    return name.isEmpty() ? QStringLiteral("(not in the masters)") : name;
}

// employee is null for a sheet without anyone on it.
int drawHeader(QPainter &p, const SheetTitle &title, const QHash<QString, QString> &departmentNames,
               const TimeSheetEmployee *employee, bool continued)
{
    // Each y is a text baseline, not the top of a line.
    int y = kTop;
    QFont font = p.font();
    font.setPointSize(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(kLeft, y, title.company.isEmpty() ? QStringLiteral("Time sheet")
                                                 : title.company + QStringLiteral(" - Time sheet"));
    y += 20;
    font.setPointSize(10);
    font.setBold(false);
    p.setFont(font);
    p.drawText(kLeft, y, QStringLiteral("Period: %1 to %2").arg(title.from.toString(Qt::ISODate),
                                                                 title.to.toString(Qt::ISODate)));
    y += 16;
    // Without an employee the line stays blank but keeps its height, so the table starts at the
    // same place on every page.
    if (employee) {
        const TimeSheetEmployee &e = *employee;
        // The lookup uses the trimmed code; a code without a name in the hash is printed as it is.
        const QString departmentName = departmentNames.value(e.departmentCode.trimmed());
        const QString department = departmentName.isEmpty()
                                       ? e.departmentCode
                                       : QStringLiteral("%1 (%2)").arg(departmentName, e.departmentCode.trimmed());
        // One arg() call fills all the markers in a single pass, so a percent sign inside a name
        // or department is not taken for a marker.
        p.drawText(kLeft, y, QStringLiteral("Employee: %1  %2%3%4")
                                 .arg(e.empNum, nameOf(e),
                                      e.departmentCode.isEmpty() ? QString() : QStringLiteral("  Department: ") + department,
                                      continued ? QStringLiteral("  (continued)") : QString()));
    }
    y += 24;
    font.setBold(true);
    p.setFont(font);
    font.setPointSize(8);
    p.setFont(font);
    for (const Column &c : kColumns)
        p.drawText(c.x, y, QString::fromLatin1(c.title));
    p.drawLine(kLeft, y + 4, kRight, y + 4);
    // The painter keeps this plain 8 point font after the return, and the caller's rows are drawn
    // in it.
    font.setBold(false);
    p.setFont(font);
    // The baseline of the first day row: 50 + 20 + 16 + 24 + 17 = 127.
    return y + kRow + 2;
}

} // namespace

DbStatus writeTimeSheetPdf(const QList<TimeSheetEmployee> &sheet, const SheetTitle &title, QIODevice &out,
                           const Progress &progress, const QHash<QString, QString> &departmentNames)
{
    QPdfWriter writer(&out);
    // At 72 dots per inch one painter unit is one point, which is what the layout constants count
    // in. Together with the zero margins it puts the origin at the corner of the paper. All of
    // this has to be set before the painter begins, since that opens the first page.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setTitle(QStringLiteral("Time sheet %1 to %2").arg(title.from.toString(Qt::ISODate),
                                                               title.to.toString(Qt::ISODate)));
    writer.setCreator(QStringLiteral("Daily Time Record"));
    QPainter painter;
    if (!painter.begin(&writer))
        return DbStatus::failure(QStringLiteral("Cannot start the PDF: %1").arg(out.errorString()));
    const QString time = QStringLiteral("HH:mm:ss");
    const QString dateTime = QStringLiteral("MM-dd HH:mm");
    qint64 done = 0;
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const TimeSheetEmployee &e = sheet.at(i);
        // The painter's begin() has already opened the page for the first employee.
        if (i > 0)
            writer.newPage();
        int y = drawHeader(painter, title, departmentNames, &e, false);
        // A corrected day carries a mark; the footnotes under the totals give the reasons.
        QStringList footnotes;
        for (const TimeSheetDay &day : e.days) {
            // Rows run from 127 in steps of 15, so 39 fit (the last at 697) and a 31-day month
            // stays on one page. The check comes before drawing, so a page is added only when
            // another row needs it.
            if (y > kBottom - kSignatureSpace) {
                writer.newPage();
                y = drawHeader(painter, title, departmentNames, &e, true);
            }
            // An OUT on another day than its IN (a night shift) shows its date.
            auto clock = [&](const QDateTime &t) {
                return !t.isValid() ? QString() : t.date() == day.date ? t.toString(time) : t.toString(dateTime);
            };
            painter.drawText(kColumns[0].x, y, day.date.toString(Qt::ISODate));
            painter.drawText(kColumns[1].x, y, day.date.toString(QStringLiteral("ddd")));
            painter.drawText(kColumns[2].x, y, clock(day.firstIn));
            painter.drawText(kColumns[3].x, y, clock(day.lastOut));
            // Blank for a flagged day, so that a missing punch does not read as a measured 0:00.
            painter.drawText(kColumns[4].x, y, day.flag == TimeSheetDay::Flag::None ? hoursText(day.minutes) : QString());
            const DayResult &r = day.result;
            // Zero prints as blank, which leaves only the figures that matter in the row.
            auto figure = [](int minutes) { return minutes > 0 ? hoursText(minutes) : QString(); };
            painter.drawText(kColumns[5].x, y, DayResult::kindText(r.kind));
            painter.drawText(kColumns[6].x, y, figure(r.worked));
            painter.drawText(kColumns[7].x, y, figure(r.late));
            painter.drawText(kColumns[8].x, y, figure(r.undertime));
            painter.drawText(kColumns[9].x, y, figure(r.overtime));
            painter.drawText(kColumns[10].x, y, figure(r.night));
            // A date without punches that nobody was due at work is no absence: its kind says what it is.
            QString note = TimeSheetBuilder::flagText(day.flag);
            // A holiday without punches is flagged Absent by the builder, but here shows the kind
            // of holiday instead. An incomplete day has its own kind and so keeps its flag text.
            if (r.kind == DayResult::Kind::RestDay || r.kind == DayResult::Kind::Holiday)
                note = r.holidayKind;
            if (!day.corrections.isEmpty()) {
                // The number is taken before the append and the mark below after it, so both
                // agree: the second corrected day gets footnote *2 and a note such as "NO IN *2".
                footnotes << QStringLiteral("*%1 %2: %3")
                                 .arg(footnotes.size() + 1)
                                 .arg(day.date.toString(Qt::ISODate), day.corrections.join(QLatin1String("; ")));
                note += (note.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("*%1").arg(footnotes.size());
            }
            painter.drawText(kColumns[11].x, y, note);
            y += kRow;
        }
        // y is already one row past the last day, so the rule is drawn 5 points below that day's
        // baseline.
        painter.drawLine(kLeft, y - 10, kRight, y - 10);
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
        const QString note = totalNote(e);
        // These hours are the sum of first IN to last OUT. The worked figure on the next line
        // comes from the day results, after breaks and rounding, so the two may differ.
        painter.drawText(kColumns[0].x, y + 4, QStringLiteral("Total: %1 day(s) worked%2; hours %3")
                                                   .arg(e.workedDays())
                                                   .arg(note.isEmpty() ? QString() : QStringLiteral("; ") + note,
                                                        hoursText(e.totalMinutes)));
        // Filled by TimeSheetResults::apply(), which must have run on the sheet before it is
        // printed.
        const DayTotals &t = e.totals;
        painter.drawText(kColumns[0].x, y + 18,
                         QStringLiteral("Scheduled %1 Worked %2 Regular %3 Late %4 Undertime %5 Overtime %6 Night %7%8")
                             .arg(hoursText(t.scheduled), hoursText(t.worked), hoursText(t.regular), hoursText(t.late),
                                  hoursText(t.undertime), hoursText(t.overtime), hoursText(t.night),
                                  t.noSchedule ? QStringLiteral(" (no schedule)") : QString()));
        bold.setBold(false);
        painter.setFont(bold);
        int noteY = y + 18 + kRow; // below both total lines
        for (const QString &footnote : std::as_const(footnotes)) {
            // Stops at 750, clear of the signature line at 770. After 31 day rows the footnotes
            // start at 625, so nine fit before a continued page is needed.
            if (noteY > kBottom - 40) {
                writer.newPage();
                noteY = drawHeader(painter, title, departmentNames, &e, true);
            }
            painter.drawText(kColumns[0].x, noteY, footnote);
            noteY += kRow;
        }
        // A fixed height, whatever the number of rows, on the employee's last page, because the
        // footnotes may have opened a new one.
        const int signY = kBottom - 20;
        painter.drawLine(kLeft, signY, kLeft + 220, signY);
        painter.drawText(kLeft, signY + 14, QStringLiteral("Employee's signature"));
        painter.drawLine(kRight - 220, signY, kRight, signY);
        painter.drawText(kRight - 220, signY + 14, QStringLiteral("Verified by"));
        done += 1;
        // Asked once per finished employee, so done counts employees, not pages or days. An empty
        // function is skipped, since calling one would throw.
        if (progress && !progress(done)) {
            // Ends the document while the writer still exists. Bytes may already have reached the
            // device, so the caller must discard the output on failure.
            painter.end();
            return DbStatus::failure(QStringLiteral("Cancelled."));
        }
    }
    // The page opened by begin() is still blank here, so it gets the headings and a message.
    if (sheet.isEmpty()) {
        drawHeader(painter, title, departmentNames, nullptr, false);
        painter.drawText(kLeft, kTop + 100, QStringLiteral("No employee in this selection."));
    }
    // Ended explicitly, rather than by the destructor, so that a failure can be returned.
    if (!painter.end())
        return DbStatus::failure(QStringLiteral("Cannot finish the PDF: %1").arg(out.errorString()));
    return DbStatus::success();
}

} // namespace OfficeExport
