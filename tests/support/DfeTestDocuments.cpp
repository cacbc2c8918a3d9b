/*
 * Builds XML texts by joining fixed fragments with the few fields a test chooses. The notes and
 * events come from TTestNote and TTestEvent; DocZipOf packs such a text, and DistributionAnswer
 * wraps the packed ones in a reply. Nothing is parsed or escaped here, so the values given must
 * already be fit to stand inside XML. The two whole documents carry a signature block whose
 * reference repeats the Id of the element it belongs to.
 */
#include "DfeTestDocuments.h"

#include "dfe/DocZip.h"
#include "dfe/TDistributionClient.h"

namespace {

const std::string kNamespace = "http://www.portalfiscal.inf.br/nfe";

// The schemas fix the algorithms; the values are placeholders, which the
// schema checks for form only.
std::string Signature(const std::string& reference) {
    // The "#" is added here, so callers pass the bare Id. It must be the very Id written on the
    // element beside the signature, which is why both callers build it once and use it twice.
    return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
           "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
           "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#" +
           reference +
           "\"><Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
           "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod "
           "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</"
           "DigestValue></Reference></SignedInfo><SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data><"
           "X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>";
}

// The length alone decides: 11 characters make a CPF, any other length a CNPJ. "11222333000181"
// has 14 and gives <CNPJ>11222333000181</CNPJ>.
std::string Party(const std::string& document) {
    return (document.size() == 11 ? "<CPF>" : "<CNPJ>") + document + (document.size() == 11 ? "</CPF>" : "</CNPJ>");
}

}  // namespace

// Takes a number from 0 to 999999999, since it has to fit nine digits. The same number gives the
// same key on each call, so a test can name a note again without storing its key.
std::string TestAccessKey(int number) {
    std::string digits = std::to_string(number);
    // 25 fixed digits, the number padded with zeros to nine, and nine more fixed digits make 43;
    // the check digit brings the key to 44. For 1 the middle part is 000000001.
    std::string key = "3526121122233300018155001" + std::string(9 - digits.size(), '0') + digits + "100000001";
    // Mod 11 with weights 2..9 from the right.
    int sum = 0, weight = 2;
    for (auto it = key.rbegin(); it != key.rend(); ++it) {
        sum += (*it - '0') * weight;
        // The weights run 2, 3, ... 9 and start again at 2, so the ninth digit from the right
        // weighs 2 like the first.
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    // A rest of 0 or 1 would give 11 or 10, which is not one digit, so both become 0. For number 1
    // the sum is 322, the rest 322 - 29 * 11 = 3, and the check digit 11 - 3 = 8.
    return key + std::to_string(rest < 2 ? 0 : 11 - rest);
}

// IssuedAt serves as both the issue and the receipt time, so a test cannot set them apart. Value
// is copied as text and must already have its decimal point, as in "100.00".
std::string ResNFeXml(const TTestNote& note) {
    return "<resNFe xmlns=\"" + kNamespace + "\" versao=\"1.01\"><chNFe>" + note.AccessKey + "</chNFe>" +
           Party(note.IssuerCnpj) + "<xNome>" + note.IssuerName + "</xNome><IE>123456789012</IE><dhEmi>" +
           note.IssuedAt + "</dhEmi><tpNF>1</tpNF><vNF>" + note.Value +
           "</vNF><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><dhRecbto>" + note.IssuedAt +
           "</dhRecbto><nProt>135260000000001</nProt><cSitNFe>" + std::to_string(note.SituationCode) +
           "</cSitNFe></resNFe>";
}

// The note has one item of quantity 1, so the same Value can stand as unit price, item total,
// products total and note total, and the sums agree. A SituationCode of 2 gives the protocol cStat
// 110; any other code gives 100.
std::string ProcNFeXml(const TTestNote& note) {
    // The key with "NFe" before it is the Id of infNFe and also what the signature refers to.
    const std::string id = "NFe" + note.AccessKey;
    return "<nfeProc xmlns=\"" + kNamespace + "\" versao=\"4.00\"><NFe><infNFe Id=\"" + id +
           "\" versao=\"4.00\"><ide><cUF>35</cUF><cNF>00000001</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</"
           "serie><nNF>1</nNF><dhEmi>" +
           note.IssuedAt +
           "</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</"
           "tpEmis><cDV>0</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>0</"
           "indPres><procEmi>0</procEmi><verProc>1.0</verProc></ide><emit>" +
           Party(note.IssuerCnpj) + "<xNome>" + note.IssuerName +
           "</xNome><enderEmit><xLgr>Rua A</xLgr><nro>1</nro><xBairro>Centro</xBairro><cMun>3550308</"
           "cMun><xMun>Sao Paulo</xMun><UF>SP</UF><CEP>01001000</CEP></enderEmit><IE>123456789012</IE><CRT>3</"
           "CRT></emit><dest><CNPJ>11444777000161</CNPJ><xNome>Destinatario Ltda</xNome><enderDest><xLgr>Rua "
           "B</xLgr><nro>2</nro><xBairro>Centro</xBairro><cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF></"
           "enderDest><indIEDest>1</indIEDest><IE>111222333444</IE></dest><det "
           "nItem=\"1\"><prod><cProd>1</cProd><cEAN>SEM GTIN</cEAN><xProd>Produto</xProd><NCM>84719012</"
           "NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>" +
           note.Value + "</vUnCom><vProd>" + note.Value +
           "</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>" + note.Value +
           "</vUnTrib><indTot>1</indTot></prod><imposto><ICMS><ICMS40><orig>0</orig><CST>41</CST></ICMS40></"
           "ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS></"
           "imposto></det><total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</"
           "vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</"
           "vFCPSTRet><vProd>" +
           note.Value +
           "</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</"
           "vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>" +
           note.Value +
           "</vNF></ICMSTot></total><transp><modFrete>9</modFrete></transp><pag><detPag><tPag>90</"
           "tPag><vPag>0.00</vPag></detPag></pag></infNFe>" +
           Signature(id) +
           "</NFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009</verAplic><chNFe>" +
           note.AccessKey + "</chNFe><dhRecbto>" + note.IssuedAt +
           "</dhRecbto><nProt>135260000000001</nProt><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>" +
           (note.SituationCode == 2 ? "110" : "100") +
           "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></"
           "infProt></protNFe></nfeProc>";
}

// Only tpEvento follows EventType; the description and the time of the event are fixed.
// RegisteredAt sets the time of receipt alone, so changing it leaves dhEvento as it is.
std::string ResEventoXml(const TTestEvent& event) {
    return "<resEvento xmlns=\"" + kNamespace + "\" versao=\"1.01\"><cOrgao>35</cOrgao>" + Party(event.AuthorCnpj) +
           "<chNFe>" + event.AccessKey + "</chNFe><dhEvento>2026-12-02T09:00:00-03:00</dhEvento><tpEvento>" +
           std::to_string(event.EventType) +
           "</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</"
           "xEvento><dhRecbto>" +
           event.RegisteredAt + "</dhRecbto><nProt>" + event.Protocol + "</nProt></resEvento>";
}

std::string ProcEventoNFeXml(const TTestEvent& event) {
    const std::string type = std::to_string(event.EventType);
    // "ID", the event type, the access key and the sequence in two digits: with a six-digit type
    // and a 44-digit key that is 2 + 6 + 44 + 2 = 54 characters. The final 01 goes with the
    // nSeqEvento of 1 below, so the two must change together.
    const std::string id = "ID" + type + event.AccessKey + "01";
    // The key and type appear twice, in the event and in the answer to it, and are taken from the
    // same fields so that the halves agree. RegisteredAt and Protocol belong to the answer only.
    return "<procEventoNFe xmlns=\"" + kNamespace + "\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"" + id +
           "\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb>" + Party(event.AuthorCnpj) + "<chNFe>" + event.AccessKey +
           "</chNFe><dhEvento>2026-12-02T09:00:00-03:00</dhEvento><tpEvento>" + type +
           "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento "
           "versao=\"1.00\"><descEvento>Ciencia da Operacao</descEvento></detEvento></infEvento>" +
           Signature(id) +
           "</evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN_1.0</"
           "verAplic><cOrgao>91</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</"
           "xMotivo><chNFe>" +
           event.AccessKey + "</chNFe><tpEvento>" + type +
           "</tpEvento><xEvento>Ciencia da Operacao</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>" +
           event.RegisteredAt + "</dhRegEvento><nProt>" + event.Protocol +
           "</nProt></infEvento></retEvento></"
           "procEventoNFe>";
}

// The schema name is kept as given and not compared with the XML, so the caller has to pair them.
server::TDocZip DocZipOf(std::uint64_t nsu, const std::string& schema, const std::string& xml) {
    return {nsu, schema, server::PackDocZip(xml)};
}

// lastNsu and maxNsu are written as given and not worked out from the documents, so a test can
// answer that more is waiting, for example last 5 and max 9. Keeping them in line with the
// documents' own numbers is up to the caller.
std::string DistributionAnswer(int status, const std::string& reason, std::uint64_t lastNsu, std::uint64_t maxNsu,
                               const std::vector<server::TDocZip>& documents) {
    std::string lot;
    // With no documents the loteDistDFeInt element is left out altogether, not written empty.
    if (!documents.empty()) {
        lot = "<loteDistDFeInt>";
        // The documents keep the order of the vector. Content goes in unchanged, so it must
        // already be packed, as DocZipOf leaves it.
        for (const server::TDocZip& document : documents)
            lot += "<docZip NSU=\"" + server::NsuText(document.Nsu) + "\" schema=\"" + document.Schema + "\">" +
                   document.Content + "</docZip>";
        lot += "</loteDistDFeInt>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeDistDFeInteresseResponse "
           "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\"><nfeDistDFeInteresseResult><"
           "retDistDFeInt xmlns=\"" +
           kNamespace + "\" versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>1.0</verAplic><cStat>" + std::to_string(status) +
           "</cStat><xMotivo>" + reason + "</xMotivo><dhResp>2026-12-02T10:00:00-03:00</dhResp><ultNSU>" +
           server::NsuText(lastNsu) + "</ultNSU><maxNSU>" + server::NsuText(maxNsu) + "</maxNSU>" + lot +
           "</retDistDFeInt></nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse></soap:Body></soap:Envelope>";
}

// The code comes without its prefix: "Receiver" is written as soap:Receiver, bound to the
// envelope's namespace.
std::string SoapFault(const std::string& code, const std::string& reason) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault><soap:Code><soap:Value>"
           "soap:" +
           code + "</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt-BR\">" + reason +
           "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
}
