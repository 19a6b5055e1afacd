#include "AmbienteFile.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "files/SceltaOffline.h"

namespace {

using E = ecu::RigaLavoro::Esito;

// A line of a working file, written last in each file so that its own end (or none) is the
// file's end.
struct CasoRigaMembro
{
    const char *nome;
    QByteArray riga;
    E esito;
    bool seiCaratteri;  // a whole record of a map file: six characters holding a number
};

const CasoRigaMembro RigheMembro[] = {
    {"value in range", "000123\r\n", E::Valore, true},
    {"minus one", "-00001\r\n", E::Valore, true},
    {"minus one, map-row form", "0000-1\r\n", E::Valore, true},
    {"unsigned word", "065535\r\n", E::Valore, true},
    {"LF end", "000123\n", E::Valore, true},
    {"no end", "-00001", E::Valore, true},
    {"short line", "12\r\n", E::Valore, false},
    {"short minus one", "-1\r\n", E::Valore, false},
    {"trailing blanks", "000123  \r\n", E::Valore, false},
    {"leading blank", " 00123\r\n", E::NonNumero, false},
    {"blanks only", "      \r\n", E::NonNumero, false},
    {"plus sign", "+00001\r\n", E::NonNumero, false},
    {"two minus signs", "-0-001\r\n", E::NonNumero, false},
    {"letter", "00A123\r\n", E::NonNumero, false},
    {"comment", "* saved by hand\r\n", E::Commento, false},
    {"empty line", "\r\n", E::Vuota, false},
};

class LetturaRigheTest : public provafile::AmbienteFile
{
protected:
    // A map file of 848 records: its checksum, zeros, and the line as record 848 (or not
    // counted, when it is none).
    QString Mappa(const CasoRigaMembro &c) const
    {
        const ecu::RigaLavoro letta = ecu::LeggoRiga(c.riga);
        ecu::SommaMappa somma;
        if (letta.esito == E::Valore)
            somma.Aggiungo(ecu::FileMappe::NumeroRighe, std::int32_t(letta.valore));
        QByteArray testo = ecu::FormaStandard(somma.Valore()) + "\r\n";
        for (int n = 2; n < ecu::FileMappe::NumeroRighe; ++n)
            testo += "000000\r\n";
        programma.write(QStringLiteral("MAPPA.A93"), testo + c.riga);
        return programma.file(QStringLiteral("MAPPA.A93"));
    }
};

// The offline open of a parameter member with comment lines, the check that an update's backup
// holds erased parameters and the whole-file check of a map before it is sent all meet each
// line through the one reader of the record files, so they take it alike: the open copies
// whole records only (a fault named at the member's own line, not at the copy's), and a blank
// line stands where a record was lost for all of them.
TEST_F(LetturaRigheTest, OfflineOpenBackupCheckAndMapCheckTakeEveryLineAlike)
{
    const QString membro = Cartella(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/QN231002")) + QStringLiteral("/A.M93");
    const QString backup = programma.file(QStringLiteral("BACKUP.TMP"));
    for (const CasoRigaMembro &c : RigheMembro) {
        const ecu::RigaLavoro letta = ecu::LeggoRiga(c.riga);
        ASSERT_EQ(letta.esito, c.esito) << c.nome;
        const bool numero = c.seiCaratteri || c.esito == E::Commento;
        const QByteArray contenuto = QByteArray("* saved by hand\r\n-00001\r\n") + c.riga;

        QFile::remove(membro);
        programma.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/QN231002/A.M93"), contenuto);
        std::optional<files::DannoSet> danno;
        EXPECT_EQ(files::AproMembro(membro, &danno) == files::EsitoApertura::Aperto, numero) << c.nome;
        if (!numero) {
            ASSERT_TRUE(danno.has_value()) << c.nome;
            EXPECT_EQ(danno->tipo, files::DannoSet::Tipo::NonParola) << c.nome;
            EXPECT_EQ(danno->testo, letta.testo) << c.nome;
            EXPECT_EQ(danno->record, 3) << c.nome;
        }

        programma.write(QStringLiteral("BACKUP.TMP"), contenuto);
        const bool saltata = c.esito == E::Commento;
        EXPECT_EQ(ecu::ParametriCancellati(backup), saltata || (c.esito == E::Valore && letta.valore == -1.0)) << c.nome;

        const ecu::images::EsitoControllo mappa = ecu::images::ControlloMappaIntera(Mappa(c));
        EXPECT_EQ(mappa.valido(), c.seiCaratteri) << c.nome;
        if (c.esito == E::Commento) {
            EXPECT_EQ(mappa.motivo, ecu::images::MotivoScarto::NumeroRecordMappa) << c.nome;
        } else if (c.esito != E::Vuota && !c.seiCaratteri) {
            EXPECT_EQ(mappa.riga, ecu::FileMappe::NumeroRighe) << c.nome;
        }
    }
}

} // namespace
