/*
 * Turns the argument list into one filled TCommandLine. ParseCommandLine declares the options,
 * lets Qt split the arguments, then checks the combinations in a fixed order: help and version,
 * the folder, the mode, and last the options that depend on the mode. The first fault found ends
 * the parse with Mode set to Usage and the reason in Error. Nothing is printed and the process is
 * not ended here, so the caller chooses the stream and the exit status.
 */
#include "app/CommandLine.h"

#include "app/Folder.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#ifndef QUAZZLE_VERSION
// Must be a quoted string, since VersionText pastes it between two literals; with this fallback
// the text is "quazzle 0" and a line end.
#define QUAZZLE_VERSION "0"
#endif

QString VersionText() {
    return QStringLiteral("quazzle " QUAZZLE_VERSION "\n");
}

bool NeedsNoDisplay(TRunMode mode) {
    // Help, Version, Usage and Prepare count as windowless too, as would any mode added later.
    // main asks this before it makes a Qt application, while the platform can still be chosen.
    return mode != TRunMode::Window;
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quazzle, fill-in-the-blank stories from your own word list.\n"
                       "Works in FOLDER (made if missing), or else in the current folder. Only a folder\n"
                       "Quazzle makes, or one given to --init that holds none of its files, gets the\n"
                       "sample stories and the starter word list; a file that is there already is never\n"
                       "replaced."));
    // Qt's own options are not offered: Qt is given nothing from the command line.
    const QCommandLineOption help({"h", "help"}, QStringLiteral("Shows this help."));
    const QCommandLineOption version({"v", "version"}, QStringLiteral("Shows the version."));
    const QCommandLineOption user(
        "user-folder",
        QStringLiteral("Works in your own Quazzle folder, %1.").arg(QStringLiteral("~/") + UserFolderName()));
    // The third argument, a value name, is what makes an option take a value. Without one, as for
    // --random, it is a plain flag and "--random=x" fails the parse.
    const QCommandLineOption play("play",
                                  QStringLiteral("Fills the story NAME and prints it, without a window."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption random(
        "random", QStringLiteral("Fills a story picked at random and prints it, without a window."));
    const QCommandLineOption seed(
        "seed", QStringLiteral("With --play or --random: draws from the seed N, so a run can be repeated."),
        QStringLiteral("N"));
    const QCommandLineOption ask(
        "ask", QStringLiteral("Asks for the word of each star-word: in the window the player types it; with "
                              "--play or --random one line of standard input each. An empty answer draws "
                              "the word at random, as does every star-word left when the input ends."));
    const QCommandLineOption players(
        "players",
        QStringLiteral("With --ask: the players take the questions in turn, each question naming whose turn "
                       "it is."),
        QStringLiteral("NAME,NAME,..."));
    const QCommandLineOption init(
        "init", QStringLiteral("Makes the folder ready (made, and given the samples if it holds none of the "
                               "program's files), without a window."));
    const QCommandLineOption speak(
        "speak",
        QStringLiteral("With --play or --random: reads the filled story aloud after printing it, and "
                       "ends when it is read (through speech-dispatcher where it runs, else flite)."));
    const QCommandLineOption pdf(
        "pdf",
        QStringLiteral("With --play or --random: writes the filled story to the PDF file FILE, titled "
                       "as on the screen, instead of printing it."),
        QStringLiteral("FILE"));
    // An option left out of this list would be refused by parse as unknown.
    for (const auto* option :
         {&help, &version, &user, &play, &random, &seed, &ask, &players, &init, &speak, &pdf})
        parser.addOption(*option);
    // Only feeds the help text; parse accepts any number of positional arguments, so the limit of
    // one is checked below.
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The folder to work in."),
                                 QStringLiteral("[FOLDER]"));

    // HelpText is filled before the first return, so every result carries it.
    TCommandLine line;
    // Parsed before any application object exists, which is when Qt cannot name the program.
    line.HelpText = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("quazzle"));
    // Fields set before the fault stay set: "--play a --seed x" comes back as Usage with Story
    // still "a". Mode has to be looked at first.
    auto usage = [&line](const QString& error) {
        line.Mode = TRunMode::Usage;
        line.Error = error;
        return line;
    };
    // parse, unlike process, reports a fault instead of ending the program. An unknown option
    // beats --help, as this comes first.
    if (!parser.parse(arguments)) return usage(parser.errorText());
    // Answered before the combinations are checked, so "--help --play a --random" still shows the
    // help.
    if (parser.isSet(help)) {
        line.Mode = TRunMode::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.Mode = TRunMode::Version;
        return line;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) return usage(QStringLiteral("Only one FOLDER can be given."));
    if (!positional.isEmpty()) {
        // An empty Folder means the current folder to the caller, so an explicit "" is refused
        // rather than silently taken for it.
        if (positional.front().isEmpty()) return usage(QStringLiteral("The FOLDER is empty."));
        line.Folder = positional.front();
    }
    line.UserFolder = parser.isSet(user);
    if (line.UserFolder && !line.Folder.isEmpty())
        return usage(QStringLiteral("Give either FOLDER or --user-folder, not both."));

    // Counts different options, not repeats: "--play a --play b" gives 1 here and is caught by the
    // count of names below.
    int modes = int(parser.isSet(play)) + int(parser.isSet(random)) + int(parser.isSet(init));
    if (modes > 1) return usage(QStringLiteral("Only one of --play, --random and --init can be given."));
    if (parser.isSet(play)) {
        const QStringList names = parser.values(play);
        if (names.size() > 1) return usage(QStringLiteral("Only one story can be played."));
        line.Story = names.front();
        if (line.Story.isEmpty()) return usage(QStringLiteral("--play needs the NAME of a story."));
        line.Mode = TRunMode::Play;
    } else if (parser.isSet(random)) {
        line.Mode = TRunMode::Random;
    } else if (parser.isSet(init)) {
        line.Mode = TRunMode::Prepare;
    }

    line.Ask = parser.isSet(ask);
    if (line.Ask && line.Mode == TRunMode::Prepare)
        return usage(QStringLiteral("--ask does not go with --init."));
    if (parser.isSet(players)) {
        if (!line.Ask) return usage(QStringLiteral("--players goes with --ask."));
        // A repeated option adds names: "--players Ann,Bob --players Cy" gives "Ann,Bob,Cy".
        line.Players = parser.values(players).join(u',');
    }

    if (parser.isSet(seed)) {
        if (line.Mode != TRunMode::Play && line.Mode != TRunMode::Random)
            return usage(QStringLiteral("--seed goes with --play or --random."));
        const QStringList values = parser.values(seed);
        if (values.size() > 1) return usage(QStringLiteral("--seed can be given only once."));
        bool ok = true;
        // Digits only: toULongLong would take a sign, blanks and a 0x.
        for (QChar c : values.back()) ok = ok && c >= u'0' && c <= u'9';
        // An empty value passes the digit test with ok still true; toULongLong then clears ok, as
        // it does for 18446744073709551616, one past the range.
        qulonglong value = ok ? values.back().toULongLong(&ok, 10) : 0;
        if (!ok)
            return usage(QStringLiteral("--seed wants one whole number from 0 to 18446744073709551615."));
        // Seed is optional so that a given 0 differs from no seed at all.
        line.Seed = value;
    }

    bool playing = line.Mode == TRunMode::Play || line.Mode == TRunMode::Random;
    line.Speak = parser.isSet(speak);
    if (line.Speak && !playing) return usage(QStringLiteral("--speak goes with --play or --random."));
    if (parser.isSet(pdf)) {
        if (!playing) return usage(QStringLiteral("--pdf goes with --play or --random."));
        const QStringList files = parser.values(pdf);
        if (files.size() > 1) return usage(QStringLiteral("Only one --pdf FILE can be given."));
        // PrintPlay takes an empty Pdf to mean printing the story, so "--pdf=" must not get
        // through.
        if (files.front().isEmpty()) return usage(QStringLiteral("--pdf needs a FILE."));
        // Named from where the program was started, not from the folder it works in.
        line.Pdf = QFileInfo(files.front()).absoluteFilePath();
    }
    return line;
}
