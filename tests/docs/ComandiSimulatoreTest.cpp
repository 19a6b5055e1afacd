// Every simulator command the README and the docs name is one ecusim --help lists: each line
// of an "ecusim" code block, and each inline code span that starts with a command's word,
// matches one of the help's command forms (<x> one word, [..] optional, a|b either); a span
// that shows a form itself (with <..>, [..] or |) is one of the help's forms as it stands; a
// span that starts ecusim names only options and profiles the help lists.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace comandisimulatore {

// The text split at the spaces outside <..> and [..].
QStringList Parti(const QString &testo)
{
    QStringList parti;
    QString parte;
    int profondita = 0;
    for (QChar c : testo) {
        if (c == u'<' || c == u'[')
            ++profondita;
        else if (c == u'>' || c == u']')
            --profondita;
        if (c == u' ' && profondita == 0) {
            if (!parte.isEmpty())
                parti << parte;
            parte.clear();
        } else {
            parte += c;
        }
    }
    if (!parte.isEmpty())
        parti << parte;
    return parti;
}

QString Sequenza(const QString &testo);

// One word of a form: literals, <placeholders> (a list of bytes may take several words),
// [attached optional parts] and | alternatives.
QString Parola(const QString &parola)
{
    QString r;
    for (qsizetype i = 0; i < parola.size(); ++i) {
        const QChar c = parola[i];
        if (c == u'<') {
            const qsizetype fine = parola.indexOf(u'>', i);
            r += parola.mid(i, fine - i).contains(QStringLiteral("bytes")) ? QStringLiteral("\\S+(?:\\s+\\S+)*")
                                                                         : QStringLiteral("\\S+");
            i = fine;
        } else if (c == u'[') {
            int profondita = 1;
            qsizetype fine = i + 1;
            for (; fine < parola.size() && profondita > 0; ++fine)
                profondita += parola[fine] == u'[' ? 1 : parola[fine] == u']' ? -1 : 0;
            r += QStringLiteral("(?:") + Sequenza(parola.mid(i + 1, fine - i - 2)) + QStringLiteral(")?");
            i = fine - 1;
        } else if (c == u'|') {
            r += u'|';
        } else {
            r += QRegularExpression::escape(QString(c));
        }
    }
    return QStringLiteral("(?:") + r + u')';
}

// A sequence of words; an optional group standing alone takes its space with it.
QString Sequenza(const QString &testo)
{
    QString r;
    bool primo = true;
    for (const QString &parte : Parti(testo)) {
        if (parte.startsWith(u'[') && parte.endsWith(u']')) {
            r += QStringLiteral("(?:") + (primo ? QString() : QStringLiteral("\\s+")) + Sequenza(parte.mid(1, parte.size() - 2))
                 + QStringLiteral(")?");
        } else {
            r += (primo ? QString() : QStringLiteral("\\s+")) + Parola(parte);
        }
        primo = false;
    }
    return r;
}

struct Aiuto
{
    QStringList forme;          // the command forms, as the help writes them
    QSet<QString> parole;       // the commands' first words
    QStringList opzioni;        // --name and -n
    QStringList profili;
};

Aiuto LeggoAiuto()
{
    QProcess ecusim;
    ecusim.start(QStringLiteral(ECUSIM), {QStringLiteral("--help")});
    EXPECT_TRUE(ecusim.waitForFinished(10000));
    const QStringList righe = QString::fromLocal8Bit(ecusim.readAllStandardOutput()).split(u'\n');
    Aiuto a;
    bool comandi = false;
    for (const QString &riga : righe) {
        if (riga.startsWith(QStringLiteral("Commands on standard input"))) {
            comandi = true;
            continue;
        }
        if (riga.contains(QStringLiteral("Profiles: ")))
            for (const QString &p : riga.section(QStringLiteral("Profiles: "), 1).split(u','))
                a.profili << p.trimmed();
        const QRegularExpressionMatch opzione =
            QRegularExpression(QStringLiteral("^\\s+(?:(-\\w), )?(--[\\w-]+)")).match(riga);
        if (opzione.hasMatch())
            a.opzioni << opzione.captured(1) << opzione.captured(2);
        if (!comandi)
            continue;
        if (riga.trimmed().isEmpty()) {
            comandi = false;
            continue;
        }
        if (!riga.startsWith(QStringLiteral("  ")) || riga.at(2) == u' ')
            continue;   // a description going on
        const QString forme = riga.trimmed().split(QRegularExpression(QStringLiteral("\\s{3,}"))).first();
        for (const QString &forma : forme.split(QStringLiteral(" | "))) {
            a.forme << forma.trimmed();
            a.parole << Parti(forma.trimmed()).first();
        }
    }
    return a;
}

bool Elencato(const Aiuto &a, const QString &comando)
{
    for (const QString &forma : a.forme)
        if (QRegularExpression(QStringLiteral("^") + Sequenza(forma) + QStringLiteral("$")).match(comando).hasMatch())
            return true;
    return false;
}

struct Citazione
{
    QString file;
    int riga;
    QString testo;
    bool blocco;    // a line of an "ecusim" block
};

// The README and every page of docs/: the lines of the "ecusim" blocks and the inline spans.
QList<Citazione> Citazioni()
{
    QStringList file{QStringLiteral(CARTELLA_SORGENTI "/README.md")};
    const QDir docs(QStringLiteral(CARTELLA_SORGENTI "/docs"));
    for (const QString &nome : docs.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        file << docs.filePath(nome);
    QList<Citazione> citazioni;
    const QRegularExpression span(QStringLiteral("`([^`]+)`"));
    for (const QString &percorso : file) {
        QFile f(percorso);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << percorso.toStdString();
        const QString nome = QFileInfo(percorso).fileName();
        const QStringList righe = QString::fromUtf8(f.readAll()).split(u'\n');
        QString bloccoAperto;   // the info string of the open fence, "-" for none
        for (int n = 0; n < righe.size(); ++n) {
            const QString &riga = righe[n];
            if (riga.trimmed().startsWith(QStringLiteral("```"))) {
                bloccoAperto = bloccoAperto.isEmpty() ? riga.trimmed().mid(3).trimmed() + u'-' : QString();
                continue;
            }
            if (!bloccoAperto.isEmpty()) {
                if (bloccoAperto == QStringLiteral("ecusim-") && !riga.trimmed().isEmpty())
                    citazioni.push_back({nome, n + 1, riga.simplified(), true});
                continue;
            }
            // A span cut across two lines would escape the check.
            EXPECT_EQ(riga.count(u'`') % 2, 0) << nome.toStdString() << ':' << n + 1 << ": a code span across lines";
            for (const QRegularExpressionMatch &m : span.globalMatch(riga))
                citazioni.push_back({nome, n + 1, m.captured(1).simplified(), false});
        }
    }
    return citazioni;
}

TEST(ComandiSimulatore, EveryCommandTheDocsNameIsListedByTheHelp)
{
    const Aiuto aiuto = LeggoAiuto();
    ASSERT_GT(aiuto.forme.size(), 40);
    ASSERT_TRUE(Elencato(aiuto, QStringLiteral("fault 21:A6 silence 0 1")));
    ASSERT_TRUE(Elencato(aiuto, QStringLiteral("lambda run 3000 200 700 2")));
    ASSERT_FALSE(Elencato(aiuto, QStringLiteral("engine fast")));
    ASSERT_FALSE(Elencato(aiuto, QStringLiteral("record")));

    int comandi = 0;
    for (const Citazione &c : Citazioni()) {
        const QString dove = c.file + u':' + QString::number(c.riga) + QStringLiteral(": ") + c.testo;
        const QStringList parole = c.testo.split(u' ');
        const QString primo = QFileInfo(parole.first()).fileName();
        if (primo == QStringLiteral("ecusim") && !c.blocco) {
            // Options and profiles of a command line.
            for (int i = 1; i < parole.size(); ++i) {
                if (parole[i].startsWith(u'-')) {
                    EXPECT_TRUE(aiuto.opzioni.contains(parole[i])) << dove.toStdString();
                }
                if ((parole[i] == QStringLiteral("--profile") || parole[i] == QStringLiteral("-p")) && i + 1 < parole.size()) {
                    EXPECT_TRUE(aiuto.profili.contains(parole[i + 1])) << dove.toStdString();
                }
            }
            continue;
        }
        if (!c.blocco && !aiuto.parole.contains(parole.first()))
            continue;
        ++comandi;
        if (!c.blocco && c.testo.contains(QRegularExpression(QStringLiteral("[<\\[|]"))))
            EXPECT_TRUE(aiuto.forme.contains(c.testo)) << "not a form of the help: " << dove.toStdString();
        else
            EXPECT_TRUE(Elencato(aiuto, c.testo)) << "not listed by ecusim --help: " << dove.toStdString();
    }
    EXPECT_GT(comandi, 50) << "the docs name fewer simulator commands than they should";
}

} // namespace comandisimulatore
