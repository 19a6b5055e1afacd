// The ECU information screen: identity fields, the catalogue's cylinder data and the data
// version.
#include "AmbienteMenu.h"

#include "screens/shell/VisInf.h"

#include "catalog/Catalogo.h"

#include <QSqlQuery>

namespace {

using namespace screens;

class VisInfTest : public AmbienteMenu
{
protected:
    void Inserisco(const QString &sql)
    {
        ASSERT_TRUE(catalog::AproDBSensori());
        QSqlQuery q(catalog::DbSensori());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        catalog::ChiudoDBSensori();
    }
};

TEST_F(VisInfTest, IdentityFields_AreShownInTheOrderOfTheLabels)
{
    kline::IdentitaCentralina &id = kline::stato().IdentificazioneECU;
    id.CodiceHardware = QStringLiteral("HW12345678ABCD");
    id.Matricola = QStringLiteral("SN000000001");
    id.Codice77 = QStringLiteral("C077");
    VisInf v;
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::VisInf);
    EXPECT_EQ(v.LabInfC[0].Caption(), QStringLiteral("Hardware code"));
    EXPECT_EQ(v.Info[0].Caption(), QStringLiteral("HW12345678ABCD"));
    EXPECT_EQ(v.Info[8].Caption(), QStringLiteral("SN000000001"));
    EXPECT_EQ(v.Info[9].Caption(), QStringLiteral("C077"));
    id.Matricola = QStringLiteral("SN000000002");
    v.Aggiorno.elapse();
    EXPECT_EQ(v.Info[8].Caption(), QStringLiteral("SN000000002"));
}

TEST_F(VisInfTest, NoMatchingCylinderRow_PaintsBothLabelsRed)
{
    kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("ZZZZZZZZ000000");
    VisInf v;
    EXPECT_EQ(v.Tipo.BackColor(), platform::colour::Red);
    EXPECT_EQ(v.Cilindri.BackColor(), platform::colour::Red);
}

TEST_F(VisInfTest, CylinderRow_GivesTypeAndCountOnWhiteAndFollowsTheHardwareCode)
{
    Inserisco(QStringLiteral("INSERT INTO CILINDRI (Codice_Prodotto, N_Cilindri, Descrizione, Tipo, Modificabile) "
                             "VALUES ('ABCDEFGH', 6, 'Six', 'V6', 0)"));
    kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("ZZZZZZZZ000000");
    VisInf v;
    EXPECT_EQ(v.Tipo.BackColor(), platform::colour::Red);
    kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("ABCDEFGH123456");
    v.Aggiorno.elapse();
    EXPECT_EQ(v.Tipo.Caption(), QStringLiteral("V6"));
    EXPECT_EQ(v.Cilindri.Caption(), QStringLiteral("6"));
    EXPECT_EQ(v.Tipo.BackColor(), platform::colour::White);
    EXPECT_EQ(v.Cilindri.BackColor(), platform::colour::White);
}

TEST_F(VisInfTest, DataVersion_ComesFromTheFirstInformationRow)
{
    EXPECT_EQ(VisInfVerDati(), (std::array<QString, 2>{}));
    Inserisco(QStringLiteral("INSERT INTO INFORMAZIONI (Ver_Dati, Data_Agg) VALUES ('2.14', '2026-03-09')"));
    VisInf v;
    EXPECT_EQ(v.VerDati[0].Caption(), QStringLiteral("2.14"));
    EXPECT_EQ(v.VerDati[1].Caption(), QStringLiteral("09/03/2026"));
}

} // namespace
