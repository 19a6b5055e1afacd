// A map file taken only whole: the check of a map member (its records as words, then their
// checksum against line 1) and the save into a map file, which brings line 1 up to date only
// over records it found whole. Every form the tool's writers write passes; a digit changed, a
// line 1 changed or a comment line is refused naming the file, and the file stays as it was.
#include "AmbienteFile.h"

#include "ecu/SalvataggioMappa.h"
#include "files/FileTaratura.h"
#include "shell/File.h"

#include <functional>
#include <optional>

namespace mappaintera {

using files::DannoSet;

namespace {

class MappaIntera : public provafile::AmbienteFile
{
protected:
    // A sound map file: breakpoints, maps and line 1 its own checksum.
    QString Sana(const QString &nome = QStringLiteral("SET.A93")) const
    {
        QByteArray testo;
        for (int n = 1; n <= ecu::FileMappe::NumeroRighe; ++n) {
            int v = 0;
            if (n >= 30 && n <= 80)
                v = 700 + 10 * (n - 30);
            else if (n >= 81 && n < 593)
                v = 1000 + n % 97;
            else if (n >= 593)
                v = n % 8;
            testo += ecu::FormaStandard(v) + "\r\n";
        }
        programma.write(nome, testo);
        ecu::AggiornoChecksumMappa(programma.file(nome));
        return programma.file(nome);
    }
    static void Riga(const QString &file, int n, const QByteArray &testo) { ecu::FileRecord(file).Scrivo(n, testo); }
    QByteArray Contenuto(const QString &nome) const { return programma.read(nome); }
};

struct Forma
{
    const char *nome;
    std::function<void(const QString &)> scrivo;
};

// The forms the tool's writers write into a map file, each then made whole again by its
// writer (line 1 recomputed).
const Forma Forme[] = {
    {"standard", [](const QString &) {}},
    {"map-row form of a negative word (block read)", [](const QString &f) { ecu::FileRecord(f).Scrivo(81, "0000-1"); }},
    {"standard negative word", [](const QString &f) { ecu::FileRecord(f).Scrivo(337, "-00005"); }},
    {"unsigned word above 32767 (offline save)", [](const QString &f) { ecu::FileRecord(f).Scrivo(82, "065535"); }},
    {"negative state code", [](const QString &f) { ecu::FileRecord(f).Scrivo(600, "0000-1"); }},
    {"negative light words", [](const QString &f) {
         ecu::FileRecord file(f);
         file.Scrivo(17, "-00001");
         file.Scrivo(18, "-25536");
     }},
    {"enable word with its high bits", [](const QString &f) { ecu::FileRecord(f).Scrivo(2, "000031"); }},
};

struct Guasto
{
    const char *nome;
    std::function<void(const QString &)> guasto;
    DannoSet::Tipo tipo;
    const char *testo;   // in the sentence, after the file's name
};

const Guasto Guasti[] = {
    {"one digit of a petrol cell", [](const QString &f) { ecu::FileRecord(f).Scrivo(100, "001020"); },
     DannoSet::Tipo::MappaNonIntera, "its checksum (line 1) does not match its records"},
    {"one digit of a breakpoint", [](const QString &f) { ecu::FileRecord(f).Scrivo(40, "000891"); },
     DannoSet::Tipo::MappaNonIntera, "its checksum (line 1) does not match its records"},
    {"one digit of a state code", [](const QString &f) { ecu::FileRecord(f).Scrivo(700, "000009"); },
     DannoSet::Tipo::MappaNonIntera, "its checksum (line 1) does not match its records"},
    {"line 1 changed", [](const QString &f) { ecu::FileRecord(f).Scrivo(1, "000001"); },
     DannoSet::Tipo::MappaNonIntera, "its checksum (line 1) does not match its records"},
    {"a garbled line", [](const QString &f) { ecu::FileRecord(f).Scrivo(337, "xx12ab"); }, DannoSet::Tipo::NonParola,
     "line 337"},
};

} // namespace

TEST_F(MappaIntera, EveryFormItsWritersWrite_IsWhole)
{
    for (const Forma &f : Forme) {
        const QString file = Sana();
        f.scrivo(file);
        ecu::AggiornoChecksumMappa(file);
        const std::optional<DannoSet> danno = files::ControlloMappe(file);
        EXPECT_FALSE(danno) << f.nome << ": " << (danno ? files::TestoDanno(*danno).toStdString() : "");
    }
}

TEST_F(MappaIntera, ADamagedMapFile_RefusedNamingTheFileAndTheReason)
{
    for (const Guasto &g : Guasti) {
        const QString file = Sana();
        g.guasto(file);
        const std::optional<DannoSet> danno = files::ControlloMappe(file);
        ASSERT_TRUE(danno) << g.nome;
        EXPECT_EQ(danno->tipo, g.tipo) << g.nome;
        const QString testo = files::TestoDanno(*danno);
        EXPECT_TRUE(testo.startsWith(shell::PercorsoMostrato(file))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QString::fromLatin1(g.testo))) << testo.toStdString();
    }
}

// A save into a sound file writes and brings line 1 up to date, the file whole again; a save
// into a damaged one (or one holding a comment line, whose records a write by number would
// shift) is refused before anything is written: the file byte for byte as it was, the reason
// naming it, no copy left beside it.
TEST_F(MappaIntera, Save_OnlyIntoAWholeFile_LineOneNeverMadeSoundOverADamage)
{
    {
        const QString file = Sana();
        ecu::SalvataggioMappa salvataggio(file);
        ecu::FileRecord(salvataggio.percorso()).ScrivoValore(400, 1234);
        ASSERT_TRUE(salvataggio.sostituisco());
        EXPECT_EQ(ecu::FileRecord(file, ecu::FileRecord::Apertura::Lettura).Valore(400), 1234.0);
        EXPECT_FALSE(files::ControlloMappe(file));
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".SAV")));
    }
    std::vector<Guasto> guasti(std::begin(Guasti), std::end(Guasti));
    // The checksum skips a comment line: 848 records and their sum agree, yet a write by
    // number would land on the line after the one meant.
    guasti.push_back({"a comment line added", [](const QString &f) {
                          QFile file(f);
                          ASSERT_TRUE(file.open(QIODevice::Append));
                          file.write("* kept by hand\r\n");
                      },
                      DannoSet::Tipo::FuoriNumero, "line 849 is a note among the records"});
    for (const Guasto &g : guasti) {
        const QString file = Sana();
        g.guasto(file);
        const QByteArray prima = Contenuto(QStringLiteral("SET.A93"));
        try {
            ecu::SalvataggioMappa salvataggio(file);
            ADD_FAILURE() << g.nome << ": taken";
        } catch (const ecu::ErroreFile &e) {
            EXPECT_TRUE(e.motivo().contains(shell::PercorsoMostrato(file))) << e.motivo().toStdString();
            EXPECT_TRUE(e.motivo().contains(QString::fromLatin1(g.testo)) || g.tipo == DannoSet::Tipo::NonParola)
                << e.motivo().toStdString();
        }
        EXPECT_EQ(Contenuto(QStringLiteral("SET.A93")), prima) << g.nome;
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".SAV"))) << g.nome;
    }
}

// The reasons in the other language too.
TEST_F(MappaIntera, TheReasonInItalian)
{
    QFile::copy(QStringLiteral(CARTELLA_DATI "/ITALIANO.L93"), programma.file(QStringLiteral("ITALIANO.L93")));
    shell::stato().Lingua = QStringLiteral("ITALIANO");
    const QString file = Sana();
    Riga(file, 100, "001020");
    const std::optional<DannoSet> danno = files::ControlloMappe(file);
    ASSERT_TRUE(danno);
    const QString testo = files::TestoDanno(*danno);
    EXPECT_TRUE(testo.contains(QStringLiteral("non è un file di mappe intero"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("checksum (riga 1)"))) << testo.toStdString();
}

// The user guide quotes the refusal as the tool words it.
TEST_F(MappaIntera, TheUserGuideQuotesTheRefusal)
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/user-guide.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(guida.readAll()).simplified();
    ecu::images::EsitoControllo esito;
    esito.motivo = ecu::images::MotivoScarto::ChecksumMappa;
    const QString rifiuto = ecu::TestoMappaNonIntera(QStringLiteral("SET.A93"), esito);
    EXPECT_TRUE(testo.contains(rifiuto)) << rifiuto.toStdString();
}

} // namespace mappaintera
