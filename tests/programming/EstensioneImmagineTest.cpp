// One extent for a parameter image in every path that takes one: the programming screen and
// the start of the guided installation send it, the save's write-back sends the set it filed,
// the offline open reads the parameters from it. Each takes 3123 to 8184 words and refuses one
// word fewer as too short and one more as too long.
#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ImmagineS19.h"
#include "files/FileTaratura.h"
#include "files/SalvataggioOnline.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using ecu::images::EstensioneImmagine;
using ecu::images::MotivoScarto;

// An image of n words, as the tool's writers write it from a parameter file.
QString Immagine(testsupport::TempFolder &cartella, int n)
{
    QByteArray record;
    for (int k = 1; k <= n; ++k)
        record += ecu::FormaStandard(k % 30000) + "\r\n";
    cartella.write(QStringLiteral("SET.M93"), record);
    const QString immagine = cartella.file(QStringLiteral("SET.F93"));
    EXPECT_EQ(ecu::images::ConvertoImmagineInS19(cartella.file(QStringLiteral("SET.M93")), cartella.file(QStringLiteral("SET"))), 0);
    QFile::remove(cartella.file(QStringLiteral("SET.M93")));
    return immagine;
}

// What each path decides about the image: nothing when it is taken, else the reason.
struct Percorso
{
    const char *nome;
    std::function<std::optional<MotivoScarto>(const QString &immagine)> esito;
};

std::optional<MotivoScarto> Motivo(const ecu::images::EsitoControllo &e)
{
    return e.valido() ? std::nullopt : std::optional(e.motivo);
}

const Percorso Percorsi[] = {
    {"programming screen and guided start",
     [](const QString &immagine) { return Motivo(ecu::images::ControlloImmagineParametri(immagine)); }},
    {"save write-back",
     [](const QString &immagine) -> std::optional<MotivoScarto> {
         const auto scarto = files::ControlloSetDaInviare(immagine.chopped(4), false);
         return scarto ? std::optional(scarto->esito.motivo) : std::nullopt;
     }},
    {"offline open",
     [](const QString &immagine) -> std::optional<MotivoScarto> {
         if (const auto danno = files::ControlloImmagineIntera(immagine))
             return danno->intera.motivo;
         // The parameters read from it: one record a word, all of them taken.
         const QString parametri = immagine.chopped(4) + QStringLiteral(".M93");
         EXPECT_TRUE(ecu::images::ConvertoS19InImmagine(immagine, parametri));
         const auto danno = files::ControlloParametri(parametri);
         EXPECT_FALSE(danno) << "the parameters of a taken image are taken";
         return danno ? std::optional(MotivoScarto::FileIllegibile) : std::nullopt;
     }},
};

struct Lunghezza
{
    const char *nome;
    int parole;
    std::optional<MotivoScarto> rifiuto;
    std::optional<EstensioneImmagine> estensione;
};

const Lunghezza Lunghezze[] = {
    {"the shortest taken", 3123, std::nullopt, std::nullopt},
    {"one word past the parameter area", 3124, std::nullopt, std::nullopt},
    {"the longest taken", 8184, std::nullopt, std::nullopt},
    {"one word too short", 3122, MotivoScarto::ImmagineCorta, EstensioneImmagine::Corta},
    {"one word too long", 8185, MotivoScarto::ImmagineLunga, EstensioneImmagine::Lunga},
};

// The check of a parameter file of n records.
std::optional<files::DannoSet> ParametriDi(testsupport::TempFolder &cartella, int n)
{
    QByteArray record;
    for (int k = 1; k <= n; ++k)
        record += "000001\r\n";
    cartella.write(QStringLiteral("SET.M93"), record);
    return files::ControlloParametri(cartella.file(QStringLiteral("SET.M93")));
}

} // namespace

TEST(EstensioneImmagine, EveryPathTakesTheSameExtentAndSaysTooShortOrTooLong)
{
    shell::stato().reset();
    for (const Lunghezza &l : Lunghezze) {
        SCOPED_TRACE(l.nome);
        EXPECT_EQ(ecu::images::ControlloEstensioneImmagine(l.parole), l.estensione);
        for (const Percorso &p : Percorsi) {
            SCOPED_TRACE(p.nome);
            testsupport::TempFolder cartella;
            EXPECT_EQ(p.esito(Immagine(cartella, l.parole)), l.rifiuto);
        }
    }
}

TEST(EstensioneImmagine, AParameterFileOutsideTheExtentIsNamedTooShortOrTooLong)
{
    struct Caso { int record; bool lungo; int limite; };
    for (const Caso &c : {Caso{3122, false, 3123}, Caso{8185, true, 8184}}) {
        testsupport::TempFolder cartella;
        const auto danno = ParametriDi(cartella, c.record);
        ASSERT_TRUE(danno) << c.record;
        EXPECT_EQ(danno->tipo, files::DannoSet::Tipo::Lunghezza);
        EXPECT_EQ(danno->presenti, c.record);
        EXPECT_EQ(danno->attesi, c.limite);
        EXPECT_EQ(danno->presenti > danno->attesi, c.lungo);
    }
}

TEST(EstensioneImmagine, AParameterFileOutsideTheExtentIsToldTooShortOrTooLongInBothLanguages)
{
    struct Caso { const char *lingua; int record; const char *detto; };
    const Caso casi[] = {
        {"INGLESE", 3122, "3122 records, fewer than the 3123 it must hold: it is too short."},
        {"INGLESE", 8185, "8185 records, more than the 8184 it may hold: it is too long."},
        {"ITALIANO", 3122, "3122 record, meno dei 3123 che deve contenere: \u00e8 troppo corto."},
        {"ITALIANO", 8185, "8185 record, pi\u00f9 dei 8184 che pu\u00f2 contenere: \u00e8 troppo lungo."},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.lingua);
        shell::stato().reset();
        testsupport::TempFolder cartella;
        const QString lingua = QString::fromLatin1(c.lingua);
        ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_DATI "/") + lingua + QStringLiteral(".L93"),
                                cartella.file(lingua + QStringLiteral(".L93"))));
        shell::stato().PercorsoApp = cartella.path();
        shell::stato().Lingua = lingua;
        const auto danno = ParametriDi(cartella, c.record);
        ASSERT_TRUE(danno) << c.record;
        const QString testo = files::TestoDanno(*danno);
        EXPECT_TRUE(testo.endsWith(QString::fromUtf8(c.detto))) << testo.toStdString();
    }
}
