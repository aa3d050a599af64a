/*
 * Parses the registered-finger commands, opens the database and passes each command to its own
 * function. Registration gathers accepted impressions in an EnrolmentSession, either from image
 * files in one pass or from a reader through an event loop driven by signals, and then hands the
 * session to FingerRegistration to be stored. The registration object is prepared first and
 * watches the session while impressions arrive, so a duplicate can be refused early. Listing and
 * removing go straight to the administration object, which is given the template protection before
 * any command runs.
 */
#include "dtr-admin/FingerCommands.h"

#include "common/RegularFile.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "privacy/TemplateKeyRing.h"
#include "database/DatabaseOpener.h"
#include "enrolment/FingerPositions.h"
#include "enrolment/FingerRegistration.h"
#include "enrolment/LiveEnrolment.h"
#include "fingerprint/devices/LibfprintReader.h"
#include "fingerprint/devices/SimulatedReader.h"
#include "fingerprint/sdk/Sample.h"

#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

namespace FingerCommands {

const char kUsage[] =
    "  enroll EMPNUM --finger N --reader libfprint|simulated [--reader-socket PATH] [--impressions K]\n"
    "         [--allow-duplicate]        register finger N (1-10) from a reader, K impressions (3)\n"
    "  enroll EMPNUM --finger N [--allow-duplicate] IMAGE...\n"
    "                                    the same from image files, one impression each\n"
    "  fingers EMPNUM                    list the registered fingers: finger,impressions,registered\n"
    "  fingers remove EMPNUM [--finger N]\n"
    "                                    remove one registered finger, or all of them\n";

namespace {

// A person left at the reader for this long without placing a finger ends the registration.
constexpr int kIdleSeconds = 120;

// What the options said. A finger of 0 means that none was named, which remove() passes on as "all
// fingers"; ok turns false at the first argument that cannot be understood, and the commands then
// answer with the usage code.
struct Options
{
    int finger = 0;
    bool fingerGiven = false;
    QString reader;
    QString readerSocket;
    int impressions = 3;
    bool allowDuplicate = false;
    bool ok = true;
};

// Takes the options out of args, leaving the positional arguments.
Options takeOptions(QStringList &args)
{
    Options options;
    // There is no increment here because taking an option out moves the next argument to the same
    // index. Each pass must therefore remove something, advance i or set ok to false, or the loop
    // would not end.
    for (int i = 0; i < args.size();) {
        const QString name = args.at(i);
        // Takes the argument after the option, whatever it looks like, and removes both. With
        // nothing after it, args stays as it was and ok becomes false.
        auto value = [&](QString *out) {
            if (i + 1 >= args.size()) {
                options.ok = false;
                return;
            }
            *out = args.at(i + 1);
            args.remove(i, 2);
        };
        QString text;
        if (name == QLatin1String("--finger")) {
            value(&text);
            // A missing or non-numeric value makes toInt() clear fingerGiven, which the next line
            // turns into a usage error. The range is not judged here: "--finger 12" passes this
            // point.
            options.finger = text.toInt(&options.fingerGiven);
            options.ok = options.ok && options.fingerGiven;
        } else if (name == QLatin1String("--reader")) {
            value(&options.reader);
        } else if (name == QLatin1String("--reader-socket")) {
            value(&options.readerSocket);
        } else if (name == QLatin1String("--impressions")) {
            value(&text);
            bool ok = false;
            options.impressions = text.toInt(&ok);
            // toInt() gives 0 for text that is no number; the accepted range is 1 to 10.
            options.ok = options.ok && ok && options.impressions >= 1 && options.impressions <= 10;
        } else if (name == QLatin1String("--allow-duplicate")) {
            options.allowDuplicate = true;
            args.remove(i);
        } else if (name.startsWith(QLatin1String("--"))) {
            // An unknown option is refused rather than left among the positional arguments, where
            // it would be taken for an employee number or an image file.
            options.ok = false;
            ++i;
        } else {
            ++i;
        }
        if (!options.ok)
            break;
    }
    return options;
}

// Returns the exit code as well, so that a caller can report and leave in one statement.
int failed(QTextStream &err, const QString &message)
{
    err << "dtr-admin: " << message << Qt::endl;
    return 1;
}

QString defaultReaderSocket()
{
    // With XDG_RUNTIME_DIR at /run/user/1000 the socket is /run/user/1000/dtr-reader.sock; when
    // the variable is unset or empty it is /tmp/dtr-reader.sock.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return (runtime.isEmpty() ? QStringLiteral("/tmp") : runtime) + QStringLiteral("/dtr-reader.sock");
}

// The impressions of image files: each is judged as a placed finger would be; a file cannot be
// placed again, so a refused one ends the command.
bool sessionFromFiles(const QStringList &files, int finger, enrolment::EnrolmentSession &session, QString *error)
{
    // Every file before the first is read: a pipe or a device among them would hang the command.
    for (const QString &file : files) {
        const Status regular = RegularFile::check(file);
        if (!regular.ok()) {
            *error = QStringLiteral("%1: %2").arg(file, regular.description());
            return false;
        }
    }
    for (const QString &file : files) {
        fpsdk::RawSample raw;
        const fpsdk::Status read = fpsdk::RawSample::fromFile(file, fpsdk::Sample::kDpi, raw);
        if (!fpsdk::isOk(read)) {
            *error = QStringLiteral("%1: %2").arg(file, QString::fromLatin1(fpsdk::statusText(read)));
            return false;
        }
        // Anything but Accepted ends the run, even after earlier files were accepted. The caller
        // then drops the partly filled session without storing it.
        if (session.offer(enrolment::ImpressionCheck::check(raw, finger)) != enrolment::EnrolmentSession::Outcome::Accepted) {
            *error = QStringLiteral("%1: %2").arg(file, session.lastReason());
            return false;
        }
    }
    return true;
}

// The impressions from a reader, with prompts on out; false with the reason when it cannot finish.
bool sessionFromReader(const Options &options, const enrolment::FingerRegistration &registration,
                       enrolment::EnrolmentSession &session, QTextStream &out, QString *error)
{
    // The order of these locals matters: live works on a bare pointer into devices, so devices
    // must be declared before it and be destroyed after it.
    std::unique_ptr<fpsdk::DeviceBackend> backend;
    // enroll() has already refused other reader names, so the else branch means "simulated". The
    // socket path is used by that reader alone.
    if (options.reader == QLatin1String("libfprint"))
        backend = std::make_unique<fpsdk::LibfprintDeviceBackend>();
    else
        backend = std::make_unique<fpsdk::SimulatedDeviceBackend>(
            options.readerSocket.isEmpty() ? defaultReaderSocket() : options.readerSocket);
    fpsdk::DevicesCreateResult devices = backend->createDevices();
    if (!devices.devices) {
        *error = devices.error;
        return false;
    }
    enrolment::LiveEnrolment live(devices.devices.get(), options.finger, options.impressions);
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(kIdleSeconds * 1000);
    // Set by completed alone. It tells a full session from the other two ways out of the loop, a
    // timeout and a failure, which fill in *error instead.
    bool finished = false;
    // Asks for the next impression and starts the idle time afresh, since start() on a running
    // timer restarts it. The limit thus applies to each prompt and not to the whole registration;
    // with kept at 1 of 3 it asks for finger 2 of 3.
    auto prompt = [&](int kept) {
        out << "place finger " << (kept + 1) << " of " << options.impressions << "..." << Qt::endl;
        idle.start();
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        *error = QStringLiteral("No finger was placed for %1 s; nothing was stored.").arg(kIdleSeconds);
        loop.quit();
    });
    // The loop is the context object of these connections, so the lambdas run in its thread and
    // are disconnected when it goes. They hold references to locals of this function and must not
    // outlive it.
    QObject::connect(&live, &enrolment::LiveEnrolment::impressionJudged, &loop,
                     [&](const enrolment::Impression &impression, enrolment::EnrolmentSession::Outcome outcome,
                         const QString &reason, int kept, int wanted) {
                         if (outcome == enrolment::EnrolmentSession::Outcome::Accepted)
                             out << "impression " << kept << "/" << wanted << " taken (quality " << impression.quality << ")" << Qt::endl;
                         else
                             out << "impression refused (quality " << impression.quality << "): " << reason << Qt::endl;
                         // A refused impression leaves kept unchanged, so the same number is asked
                         // for again. After the last accepted one there is no prompt, and
                         // completed ends the loop.
                         if (kept < wanted)
                             prompt(kept);
                     });
    QObject::connect(&live, &enrolment::LiveEnrolment::completed, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(&live, &enrolment::LiveEnrolment::failed, &loop, [&](const QString &reason) {
        *error = reason;
        loop.quit();
    });
    // A finger registered to someone else is refused at its first good impression.
    registration.watch(live.session());
    if (!live.start(error))
        return false;
    // The signal handler prompts only after an impression was judged, so the first prompt has to
    // be given here. It also starts the idle timer before the loop runs.
    prompt(0);
    loop.exec();
    // Reached however the loop ended, so the reader is stopped after a timeout or a failure as
    // well.
    live.stop();
    // The caller's session is replaced only by a completed one; otherwise it stays as it was
    // passed in.
    if (finished)
        session = live.session();
    return finished;
}

int enroll(PayrollAdministration &admin, QStringList args, QTextStream &out, QTextStream &err)
{
    const Options options = takeOptions(args);
    const bool fromReader = !options.reader.isEmpty();
    // A reader takes exactly one positional argument, the employee number, while image files need
    // at least two: the number and one file. These tests come before anything is asked of the
    // database.
    if (!options.ok || !options.fingerGiven || args.isEmpty() || (fromReader && args.size() != 1)
        || (!fromReader && args.size() < 2)
        || (fromReader && options.reader != QLatin1String("libfprint") && options.reader != QLatin1String("simulated")))
        return 2;
    const QString empNum = args.takeFirst();
    enrolment::FingerRegistration registration(admin, empNum, options.finger, options.allowDuplicate);
    // The employee and the registered fingers are checked before anyone is asked for a finger.
    const DbStatus prepared = registration.prepare();
    if (!prepared.ok())
        return failed(err, prepared.description());

    // After takeFirst() args holds just the image files, so their count is the number of
    // impressions wanted: two files make a session of two. --impressions counts for a reader only.
    enrolment::EnrolmentSession session(fromReader ? options.impressions : int(args.size()));
    // This watch serves the image files. The reader's session is a different object until it is
    // copied back, and sessionFromReader() sets its own watch on it.
    registration.watch(session);
    QString error;
    if (fromReader) {
        out << "Registering the " << enrolment::fingerName(options.finger) << " of employee " << empNum << " ("
            << registration.employee().name << ")" << Qt::endl;
        if (!sessionFromReader(options, registration, session, out, &error))
            return failed(err, error);
    } else if (!sessionFromFiles(args, options.finger, session, &error)) {
        return failed(err, error + QStringLiteral("; nothing was stored."));
    }
    // Reached only when every file was accepted or the reader's session was completed, so a
    // partial session is not stored.
    const enrolment::FingerRegistration::Result stored = registration.store(session);
    if (!stored.status.ok())
        return failed(err, stored.status.description());
    if (stored.duplicateAllowed)
        out << "registered despite the duplicate (--allow-duplicate): "
            << enrolment::FingerRegistration::duplicateText(stored.duplicate) << Qt::endl;
    out << "finger " << options.finger << " (" << enrolment::fingerName(options.finger) << ") of employee " << empNum
        << " registered with " << session.kept() << " impression(s)" << Qt::endl;
    return 0;
}

int list(PayrollAdministration &admin, const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1)
        return 2;
    // Looks the employee up first, so that an unknown number is an error and not an empty list,
    // which would read as an employee without fingers.
    const auto employee = admin.fingerEmployee(args.at(0));
    if (!employee.ok())
        return failed(err, employee.status.description());
    if (!employee.value.found)
        return failed(err, QStringLiteral("Employee %1 is not in the employee masters.").arg(args.at(0)));
    const auto fingers = admin.registeredFingers(args.at(0));
    if (!fingers.ok())
        return failed(err, fingers.status.description());
    out << "finger,impressions,registered" << Qt::endl;
    // A finger without a valid registration time keeps its column but leaves it empty, as in
    // "2,3,".
    for (const PayrollAdministration::RegisteredFinger &finger : fingers.value)
        out << finger.finger << ',' << finger.impressions << ','
            << (finger.registeredAt.isValid() ? finger.registeredAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString())
            << Qt::endl;
    return 0;
}

int remove(PayrollAdministration &admin, QStringList args, QTextStream &out, QTextStream &err)
{
    const Options options = takeOptions(args);
    if (!options.ok || args.size() != 1 || !options.reader.isEmpty())
        return 2;
    // Also guards the meaning of 0 below: without this check "--finger 0" would be passed on as a
    // request to remove all fingers.
    if (options.fingerGiven && !enrolment::isFingerPosition(options.finger))
        return failed(err, QStringLiteral("Finger %1 is not a finger position (1-10).").arg(options.finger));
    const auto removed = admin.removeFingers(args.at(0), options.fingerGiven ? options.finger : 0);
    if (!removed.ok())
        return failed(err, removed.status.description());
    // Removing nothing counts as a failure, so a script can notice a wrong number from the exit
    // code.
    if (removed.value == 0)
        return failed(err, options.fingerGiven ? QStringLiteral("Employee %1 has no finger %2 registered.").arg(args.at(0)).arg(options.finger)
                                               : QStringLiteral("Employee %1 has no finger registered.").arg(args.at(0)));
    out << removed.value << " row(s) removed" << Qt::endl;
    return 0;
}

} // namespace

bool handles(const QStringList &args)
{
    return !args.isEmpty() && (args.first() == QLatin1String("enroll") || args.first() == QLatin1String("fingers"));
}

int run(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err)
{
    // Needs a non-empty list, which handles() has established when it returned true.
    const QString command = args.takeFirst();
    // Both commands need at least one more argument. Testing it here saves opening the database
    // for nothing, and the args.first() further down relies on it.
    if (args.isEmpty())
        return 2;
    DatabaseOpener opener(settings, hostName);
    auto session = opener.open(settings.server, settings.user, settings.database, settings.password);
    if (!session.ok())
        return failed(err, session.status.description());
    // Works on the opened session by reference, so opener and session must stay alive until the
    // command has returned.
    SqlPayrollAdministration admin(*session.value, settings.kind);
    // Fingers are sealed with the site's key as they are stored, and opened for the duplicate search.
    const TemplateKeyRing keys = loadTemplateKeys(
        settings.templateKeyFile, settings.kind == DatabaseSettings::Kind::Embedded ? settings.file : QString());
    if (!keys.ok())
        return failed(err, keys.error);
    // Must come before the dispatch below, because both storing a finger and the duplicate search
    // depend on it.
    admin.setTemplateProtection(keys.protection);
    if (command == QLatin1String("enroll"))
        return enroll(admin, args, out, err);
    // The word "remove" in this place is taken as the verb, not as an employee number; mid(1)
    // drops it so that remove() sees its own arguments alone.
    if (args.first() == QLatin1String("remove"))
        return remove(admin, args.mid(1), out, err);
    return list(admin, args, out, err);
}

} // namespace FingerCommands
