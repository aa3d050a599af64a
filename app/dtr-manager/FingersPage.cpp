/*
 * Ties an employee search, a picture of the hands and a live fingerprint registration into one
 * page. A search fills the list, a picked row loads the employee, and the finger rows are read
 * again from the database after a completed registration or a removal. One registration runs at a
 * time: m_registration holds the database side, m_live the reader side, and a non-null m_live
 * marks a run in progress that blocks changing employee, starting again and removing. Each way a
 * started run ends goes through endRegistration(), and the three impressions reach the database
 * only in onCompleted().
 */
#include "dtr-manager/FingersPage.h"

#include "dtr-manager/HandPicture.h"
#include "enrolment/FingerPositions.h"
#include "enrolment/FingerRegistration.h"
#include "enrolment/LiveEnrolment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Names the widget and hands the same pointer back, so the constructor can create and name it
// inside the initializer list. The widgets start without a parent; the layouts give them one once
// they are installed under the page.
template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

constexpr int kSearchLimit = 200;

} // namespace

FingersPage::FingersPage(PayrollAdministration &admin, fpsdk::ReaderDevices *readers, const QString &readerError,
                         QWidget *parent)
    : QWidget(parent), m_admin(admin), m_readers(readers),
      m_search(named(new QLineEdit, "txtSearch")),
      m_employees(named(new QListWidget, "lstEmployees")),
      m_photo(named(new QLabel, "lblPhoto")),
      m_name(named(new QLabel, "lblName")),
      m_department(named(new QLabel, "lblDepartment")),
      m_hand(new HandPicture),
      m_fingers(named(new QTableWidget(0, 3), "lstFingers")),
      m_finger(named(new QComboBox, "cboFinger")),
      m_allowDuplicate(named(new QCheckBox(tr("Register even if the finger is registered to another employee")),
                             "chkAllowDuplicate")),
      m_register(named(new QPushButton(tr("&Register finger")), "btnRegister")),
      m_cancel(named(new QPushButton(tr("&Cancel")), "btnCancel")),
      m_remove(named(new QPushButton(tr("Re&move finger")), "btnRemove")),
      m_impression(named(new QLabel, "lblImpression")),
      m_quality(named(new QLabel, "lblQuality")),
      m_progress(named(new QProgressBar, "barProgress")),
      m_message(named(new QLabel, "lblMessage"))
{
    // The widgets are set up first, then laid out, then connected, so the set-up calls above the
    // connections run none of the page's own handlers.
    setObjectName(QStringLiteral("FingersPage"));
    m_search->setPlaceholderText(tr("Employee number or name"));
    auto *find = named(new QPushButton(tr("&Find")), "btnFind");

    m_photo->setFixedSize(120, 150);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setFrameShape(QFrame::StyledPanel);
    QFont big = m_name->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_name->setFont(big);

    m_fingers->setHorizontalHeaderLabels({tr("Finger"), tr("Impressions"), tr("Registered")});
    m_fingers->horizontalHeader()->setStretchLastSection(true);
    m_fingers->verticalHeader()->hide();
    m_fingers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fingers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fingers->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Each entry carries its finger number as data, and the entries run in order from 1, so finger
    // n sits at index n - 1. The connection from the hand picture relies on that order.
    for (int finger = 1; finger <= 10; ++finger)
        m_finger->addItem(QStringLiteral("%1 - %2").arg(finger).arg(enrolment::fingerName(finger)), finger);
    m_finger->setCurrentIndex(1); // the right index finger: the usual one

    m_impression->setFixedSize(200, 240);
    m_impression->setAlignment(Qt::AlignCenter);
    m_impression->setFrameShape(QFrame::StyledPanel);
    // The bar counts kept impressions, not attempts: with kImpressions at 3 it reads "2/3" after
    // two good ones, however many were refused between them.
    m_progress->setRange(0, kImpressions);
    m_progress->setFormat(QStringLiteral("%v/%m"));
    m_progress->setValue(0);
    m_message->setWordWrap(true);
    m_cancel->setEnabled(false);

    // Left: the search. Right: the employee, the hands, the fingers and the registration.
    auto *searchBox = new QVBoxLayout;
    auto *searchLine = new QHBoxLayout;
    searchLine->addWidget(m_search);
    searchLine->addWidget(find);
    searchBox->addLayout(searchLine);
    searchBox->addWidget(m_employees);

    auto *card = new QGridLayout;
    card->addWidget(m_photo, 0, 0, 3, 1);
    card->addWidget(m_name, 0, 1);
    card->addWidget(m_department, 1, 1);
    card->addWidget(m_hand, 2, 1);

    auto *registration = new QGroupBox(tr("Register a finger"));
    auto *regLayout = new QGridLayout(registration);
    regLayout->addWidget(new QLabel(tr("Finger:")), 0, 0);
    regLayout->addWidget(m_finger, 0, 1);
    regLayout->addWidget(m_allowDuplicate, 1, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_register);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    regLayout->addLayout(buttons, 2, 0, 1, 2);
    regLayout->addWidget(m_progress, 3, 0, 1, 2);
    regLayout->addWidget(m_quality, 4, 0, 1, 2);
    regLayout->addWidget(m_message, 5, 0, 1, 2);
    // The empty row 6 takes the spare height, so the rows above stay together while the impression
    // beside them spans all seven.
    regLayout->setRowStretch(6, 1);
    regLayout->addWidget(m_impression, 0, 2, 7, 1);

    auto *fingersBox = new QVBoxLayout;
    fingersBox->addWidget(m_fingers);
    fingersBox->addWidget(m_remove, 0, Qt::AlignLeft);

    auto *right = new QVBoxLayout;
    right->addLayout(card);
    right->addLayout(fingersBox);
    right->addWidget(registration);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(searchBox, 1);
    layout->addLayout(right, 3);

    connect(find, &QPushButton::clicked, this, &FingersPage::search);
    connect(m_search, &QLineEdit::returnPressed, this, &FingersPage::search);
    // Clearing the list also changes its current item, to null, so the pointer is tested before
    // its employee number is read.
    connect(m_employees, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            showEmployee(item->data(Qt::UserRole).toString());
    });
    // Finger 7 selects index 6. The index change then reaches the hand picture through the next
    // connection, and setChosenFinger() emits nothing, so the two keep each other in step without
    // a loop.
    connect(m_hand, &HandPicture::fingerChosen, this, [this](int finger) { m_finger->setCurrentIndex(finger - 1); });
    connect(m_finger, &QComboBox::currentIndexChanged, this, [this] { m_hand->setChosenFinger(chosenFinger()); });
    connect(m_register, &QPushButton::clicked, this, &FingersPage::startRegistration);
    connect(m_cancel, &QPushButton::clicked, this, &FingersPage::cancelRegistration);
    connect(m_remove, &QPushButton::clicked, this, &FingersPage::removeFinger);
    // The preset index was chosen before the connection existed, so the picture is told about it
    // once by hand.
    m_hand->setChosenFinger(chosenFinger());

    if (!m_readers)
        say(readerError.isEmpty() ? tr("No fingerprint reader: fingers cannot be registered here.") : readerError, true);
    // Both buttons wait for an employee: showEmployee() turns Register on when there is a reader,
    // and refreshFingers() turns Remove on when there is a finger to remove.
    m_register->setEnabled(false);
    m_remove->setEnabled(false);
}

// Defined here, where FingerRegistration and LiveEnrolment are complete types; the header only
// declares them, and unique_ptr needs the full type to delete its object.
FingersPage::~FingersPage() = default;

int FingersPage::chosenFinger() const
{
    return m_finger->currentData().toInt();
}

// One label serves all messages and each call replaces the last, so in a sequence of steps the
// message that must stay visible has to be written last.
void FingersPage::say(const QString &text, bool warning)
{
    m_message->setText(text);
    m_message->setStyleSheet(warning ? QStringLiteral("color: #b00020; font-weight: bold") : QString());
}

// Looks up the trimmed text and lists the matches. An empty text only clears the list, and the
// employee already shown on the right stays there until another row becomes current.
void FingersPage::search()
{
    const QString text = m_search->text().trimmed();
    m_employees->clear();
    if (text.isEmpty())
        return;
    const auto found = m_admin.findFingerEmployees(text, kSearchLimit);
    if (!found.ok()) {
        say(found.status.description(), true);
        return;
    }
    for (const PayrollAdministration::EmployeeCard &employee : found.value) {
        auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(employee.empNum, employee.name), m_employees);
        // The number is kept apart from the display text, so showEmployee() gets it exactly and
        // nothing has to be cut out of "number  name".
        item->setData(Qt::UserRole, employee.empNum);
    }
    // A single match is opened at once: making row 0 current fires currentItemChanged, which calls
    // showEmployee(). With several matches the user picks one.
    if (found.value.isEmpty())
        say(tr("No employee number or name matches \"%1\".").arg(text));
    else if (found.value.size() == 1)
        m_employees->setCurrentRow(0);
}

void FingersPage::showEmployee(const QString &empNum)
{
    if (m_live)
        return; // the person at the reader is the one being registered
    const auto card = m_admin.fingerEmployee(empNum);
    if (!card.ok()) {
        say(card.status.description(), true);
        return;
    }
    // Replaced only after the query succeeded, so a failed read leaves the previous employee in
    // place together with the name and photo on screen.
    m_employee = card.value;
    m_name->setText(QStringLiteral("%1  %2").arg(m_employee.empNum, m_employee.name));
    m_department->setText(m_employee.department);
    QPixmap photo;
    // A photo that is empty and one that cannot be decoded end the same way, with the text in
    // place of the picture; a QLabel shows either a pixmap or a text, and setting one drops the
    // other.
    if (!m_employee.photo.isEmpty() && photo.loadFromData(m_employee.photo))
        m_photo->setPixmap(photo.scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_photo->setText(tr("no photo"));
    m_impression->clear();
    m_quality->clear();
    m_progress->setValue(0);
    // The old message is cleared before the fingers are read, because refreshFingers() may write
    // an error that has to remain.
    say(QString());
    refreshFingers();
    m_register->setEnabled(m_readers != nullptr);
}

// Rebuilds the table from the database and passes the same set of fingers to the hand picture, so
// both show what is stored and not what the page expects to be stored.
void FingersPage::refreshFingers()
{
    m_fingers->setRowCount(0);
    QSet<int> registered;
    const auto fingers = m_admin.registeredFingers(m_employee.empNum);
    if (!fingers.ok()) {
        say(fingers.status.description(), true);
        return;
    }
    for (const PayrollAdministration::RegisteredFinger &finger : fingers.value) {
        const int row = m_fingers->rowCount();
        m_fingers->insertRow(row);
        auto *name = new QTableWidgetItem(QStringLiteral("%1 - %2").arg(finger.finger).arg(enrolment::fingerName(finger.finger)));
        // removeFinger() reads the finger number back from this first column, so the number has to
        // stay on this item if the columns change.
        name->setData(Qt::UserRole, finger.finger);
        m_fingers->setItem(row, 0, name);
        m_fingers->setItem(row, 1, new QTableWidgetItem(QString::number(finger.impressions)));
        m_fingers->setItem(row, 2, new QTableWidgetItem(finger.registeredAt.isValid()
                                                            ? finger.registeredAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                                            : tr("not recorded")));
        registered.insert(finger.finger);
    }
    m_fingers->resizeColumnsToContents();
    m_hand->setRegisteredFingers(registered);
    m_remove->setEnabled(!registered.isEmpty());
}

// Starts a run for the chosen finger: the database side is prepared first, then the reader side is
// built, watched, connected and started. The guards repeat what the buttons already show, since a
// run needs a found employee, a reader and no other run.
void FingersPage::startRegistration()
{
    if (!m_employee.found || !m_readers || m_live)
        return;
    const int finger = chosenFinger();
    m_registration = std::make_unique<enrolment::FingerRegistration>(m_admin, m_employee.empNum, finger,
                                                                     m_allowDuplicate->isChecked());
    // Done before the reader is touched, so a refusal here needs only m_registration dropped; no
    // live object exists yet.
    const DbStatus prepared = m_registration->prepare();
    if (!prepared.ok()) {
        say(prepared.description(), true);
        m_registration.reset();
        return;
    }
    m_live = std::make_unique<enrolment::LiveEnrolment>(m_readers, finger, kImpressions);
    // A finger registered to someone else is refused at its first good impression.
    m_registration->watch(m_live->session());
    // Connected before start(), so a signal sent while the reader starts is not missed.
    connect(m_live.get(), &enrolment::LiveEnrolment::impressionJudged, this, &FingersPage::onJudged);
    connect(m_live.get(), &enrolment::LiveEnrolment::completed, this, &FingersPage::onCompleted);
    connect(m_live.get(), &enrolment::LiveEnrolment::failed, this, &FingersPage::onFailed);
    QString error;
    if (!m_live->start(&error)) {
        say(error, true);
        // Undoes the half-started run. It does not write to the message label, so the reader's
        // error stays readable.
        endRegistration();
        return;
    }
    m_progress->setValue(0);
    m_impression->clear();
    m_quality->clear();
    m_register->setEnabled(false);
    m_remove->setEnabled(false);
    m_finger->setEnabled(false);
    m_cancel->setEnabled(true);
    say(tr("Place the %1 on the reader (impression 1 of %2).").arg(enrolment::fingerName(finger)).arg(kImpressions));
}

// Reports one judged impression. The picture and quality are shown for refused ones too, so the
// person can see what was wrong with the placement.
void FingersPage::onJudged(const enrolment::Impression &impression, enrolment::EnrolmentSession::Outcome outcome,
                           const QString &reason, int kept, int wanted)
{
    if (!impression.picture.isNull())
        m_impression->setPixmap(QPixmap::fromImage(impression.picture)
                                    .scaled(m_impression->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_quality->setText(tr("Quality %1 of 100 (%2 minutiae, finger area %3 mm²)")
                           .arg(impression.quality)
                           .arg(impression.minutiae)
                           .arg(qRound(impression.areaMm2)));
    m_progress->setValue(kept);
    if (kept >= wanted)
        return; // completed() follows
    // Tested before the plain accepted case, because a replacement is accepted as well and would
    // otherwise be reported as an ordinary step forward.
    if (outcome == enrolment::EnrolmentSession::Outcome::Accepted && m_live && m_live->session().droppedEarlier())
        say(tr("Impression taken in place of an earlier, weaker one that did not agree with it (%1 of %2). "
               "Lift the finger and place it again.")
                .arg(kept)
                .arg(wanted));
    else if (outcome == enrolment::EnrolmentSession::Outcome::Accepted)
        say(tr("Impression %1 of %2 taken. Lift the finger and place it again.").arg(kept).arg(wanted));
    else
        say(tr("Refused: %1 (impression %2 of %3).").arg(reason).arg(kept + 1).arg(wanted), true);
}

void FingersPage::onCompleted()
{
    // Stored before endRegistration(), which destroys the registration and gives up the session
    // that this call needs. The result is held by value and outlives both.
    const enrolment::FingerRegistration::Result stored = m_registration->store(m_live->session());
    const int finger = chosenFinger();
    endRegistration();
    refreshFingers();
    if (!stored.status.ok()) {
        say(stored.status.description(), true);
        return;
    }
    // The finger was stored although another employee has it, so the success message is shown in
    // the warning style and names the duplicate.
    if (stored.duplicateAllowed)
        say(tr("The %1 is registered; note: %2.").arg(enrolment::fingerName(finger),
                                                     enrolment::FingerRegistration::duplicateText(stored.duplicate)),
            true);
    else
        say(tr("The %1 is registered.").arg(enrolment::fingerName(finger)));
}

// Ends the run first, then shows the reason. Nothing has been written, since store() is called
// only on completion.
void FingersPage::onFailed(const QString &reason)
{
    endRegistration();
    say(reason, true);
}

void FingersPage::cancelRegistration()
{
    // Without a run there is nothing to cancel, and the message below would be untrue.
    if (!m_live)
        return;
    endRegistration();
    say(tr("Registration cancelled; nothing was stored."));
}

// The common end of a run, whether completed, failed, cancelled or never properly started. It
// leaves the message to its caller.
void FingersPage::endRegistration()
{
    // Releasing the pointer makes m_live null at once, so the page counts as idle straight away,
    // while the object itself lives on until control returns to the event loop.
    if (m_live) {
        m_live->stop();
        m_live.release()->deleteLater(); // it may be the sender of the signal being handled
    }
    m_registration.reset();
    m_register->setEnabled(m_employee.found && m_readers);
    m_finger->setEnabled(true);
    m_cancel->setEnabled(false);
}

// Removes the finger of the selected row after a question; any answer but Yes, closing the box
// included, changes nothing.
void FingersPage::removeFinger()
{
    const QList<QTableWidgetItem *> selected = m_fingers->selectedItems();
    if (selected.isEmpty() || m_live) {
        say(tr("Choose a registered finger in the list first."));
        return;
    }
    // Whole rows are selected, so the first selected item may lie in any column; its row leads to
    // column 0, which holds the number.
    const int finger = m_fingers->item(selected.first()->row(), 0)->data(Qt::UserRole).toInt();
    const auto answer = QMessageBox::question(this, tr("Remove finger"),
                                              tr("Remove the %1 of employee %2 (%3)?")
                                                  .arg(enrolment::fingerName(finger), m_employee.empNum, m_employee.name));
    if (answer != QMessageBox::Yes)
        return;
    const auto removed = m_admin.removeFingers(m_employee.empNum, finger);
    // Read again whether or not the removal worked, and before the outcome is written, so the
    // outcome is the message that stays.
    refreshFingers();
    if (!removed.ok())
        say(removed.status.description(), true);
    else
        say(tr("The %1 was removed.").arg(enrolment::fingerName(finger)));
}
