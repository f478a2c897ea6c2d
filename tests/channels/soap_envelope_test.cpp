/*
 * Tests the SOAP request builder and the answer parser. SoapEnvelope::Build wraps an operation's
 * parameters in the fixed envelope held by kOpen and kClose, and Action forms the quoted
 * SOAPAction header. SoapAnswer::Parse takes the HTTP status, the body and the expected operation
 * name, and returns a SoapResult. The tests check its status, text, named fields, nil flags and
 * fault string. The HTTP status is judged first: only a 200 answer has its result read, and a 500
 * answer is searched only for a Fault.
 */
#include "channels/soap_envelope.h"

#include <gtest/gtest.h>

#include "channels/soap_answer.h"
#include "common/gbk.h"

using namespace mervane;

namespace {

// The exact prefix Build emits: four namespace declarations and the opened Body. Every expectation
// compares whole strings, so any byte changed in Build's header fails these tests.
const std::string kOpen =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\"><soap:Body>";
const std::string kClose = "</soap:Body></soap:Envelope>";

// One parameter of each factory kind, checked in the order given. In the string, only <, > and &
// are escaped and the double quote is left as it is. An empty string still gives an open and close
// pair, while Null gives a self-closing element with xsi:nil. Bytes are base64: 00 FF 01 become
// AP8B and 7A becomes eg==.
TEST(SoapEnvelope, WritesEveryParameterKindInWireOrder) {
    // -2147483647 - 1 is written as a subtraction so the literal stays an int; the count is 2^53 +
    // 1, which a double cannot hold exactly, so its exact text shows the long was written without
    // floating point.
    std::string body = SoapEnvelope::Build(
        "http://tempuri.org/", "SendMMSEx",
        {SoapParam::String("userName", "a<b>&c\"d"), SoapParam::String("password", ""),
         SoapParam::Null("title"), SoapParam::String("userNumbers", "手机报\r\n13900000000"),
         SoapParam::Bytes("MMSContent", std::string("\0\xFF\x01z", 4)),
         SoapParam::String("sendtime", ""), SoapParam::Int("sendType", -2147483647 - 1),
         SoapParam::Long("count", 9007199254740993LL)});
    // The text goes out as UTF-8 bytes of the GBK given.
    const std::string utf8Text = gbk::ToUtf8("手机报");
    // A carriage return goes out as &#13; while the line feed stays raw.
    EXPECT_EQ(body, kOpen +
                        "<SendMMSEx xmlns=\"http://tempuri.org/\">"
                        "<userName>a&lt;b&gt;&amp;c\"d</userName>"
                        "<password></password>"
                        "<title xsi:nil=\"1\"/>"
                        "<userNumbers>" +
                        utf8Text +
                        "&#13;\n13900000000</userNumbers>"
                        "<MMSContent>AP8Beg==</MMSContent>"
                        "<sendtime></sendtime>"
                        "<sendType>-2147483648</sendType>"
                        "<count>9007199254740993</count>"
                        "</SendMMSEx>" +
                        kClose);
    // Action joins namespace and operation with no separator, so the namespace must end in '/'.
    EXPECT_EQ(SoapEnvelope::Action("http://tempuri.org/", "SendMMS"),
              "\"http://tempuri.org/SendMMS\"");
}

// An empty parameter list still gives a start and end tag, not a self-closing element.
TEST(SoapEnvelope, NoParametersGiveAnEmptyWrapper) {
    EXPECT_EQ(SoapEnvelope::Build("urn:b", "VersionInfo", {}),
              kOpen + "<VersionInfo xmlns=\"urn:b\"></VersionInfo>" + kClose);
}

// Builds a server-style reply with an XML declaration and an xsi prefix but no default namespace,
// so Parse must not depend on one.
std::string Answer(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>" +
           inner + "</soap:Body></soap:Envelope>";
}

TEST(SoapAnswer, ReadsSimpleAndRecordResults) {
    // The result is the element named operation + "Result" inside operation + "Response". Entities
    // are decoded and the UTF-8 goes back to the source's encoding, so a plain literal is
    // expected.
    SoapResult simple = SoapAnswer::Parse(
        200,
        Answer("<SendMMSResponse xmlns=\"http://tempuri.org/\"><SendMMSResult>" +
               gbk::ToUtf8("成功") + " &amp;&lt;1</SendMMSResult></SendMMSResponse>"),
        "SendMMS");
    ASSERT_TRUE(simple.Ok()) << simple.error;
    EXPECT_TRUE(simple.hasResult);
    EXPECT_FALSE(simple.resultNil);
    EXPECT_EQ(simple.text, "成功 &<1");

    // Any prefix for the answer's elements; fields by name, not by position.
    SoapResult record = SoapAnswer::Parse(
        200,
        Answer("<r:g_SubmitResponse xmlns:r=\"http://tempuri.org/\"><r:g_SubmitResult>"
               "<r:MsgID>id-9</r:MsgID><r:State>0</r:State><r:MsgState>ok</r:MsgState>"
               "<r:Reserve>3</r:Reserve></r:g_SubmitResult></r:g_SubmitResponse>"),
        "g_Submit");
    ASSERT_TRUE(record.Ok()) << record.error;
    EXPECT_EQ(record.Field("State"), "0");
    EXPECT_EQ(record.Field("MsgID"), "id-9");
    EXPECT_EQ(record.Field("Reserve"), "3");
    // A field the record lacks gives nullopt, not an empty string.
    EXPECT_EQ(record.Field("Remain"), std::nullopt);

    // A null result is left out or marked nil.
    for (const std::string& inner :
         {std::string("<balanceResponse xmlns=\"http://tempuri.org/\"/>"),
          std::string("<balanceResponse><balanceResult xsi:nil=\"true\"/></balanceResponse>")}) {
        SoapResult nil = SoapAnswer::Parse(200, Answer(inner), "balance");
        EXPECT_TRUE(nil.Ok()) << inner;
        EXPECT_TRUE(nil.resultNil) << inner;
        EXPECT_EQ(nil.text, "");
    }
}

TEST(SoapAnswer, StatusDecidesTheOutcome) {
    // A 202 with an empty body is a success that carries no result.
    SoapResult accepted = SoapAnswer::Parse(202, "", "SendMMS");
    EXPECT_TRUE(accepted.Ok());
    EXPECT_FALSE(accepted.hasResult);
    EXPECT_EQ(accepted.text, "");

    // A 500 that holds a Fault gives status Fault, with faultstring decoded to the source
    // encoding.
    SoapResult fault =
        SoapAnswer::Parse(500,
                          Answer("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" +
                                 gbk::ToUtf8("密码错误") + "</faultstring><detail/></soap:Fault>"),
                          "SendMMS");
    EXPECT_EQ(fault.status, SoapStatus::Fault);
    EXPECT_EQ(fault.faultString, "密码错误");
    EXPECT_FALSE(fault.hasResult);

    // A 500 that carries no Fault and a 404 with a perfectly good body both fail.
    EXPECT_EQ(SoapAnswer::Parse(500, "Internal error", "SendMMS").status, SoapStatus::ReadFailure);
    // The 404 keeps its HTTP code and reads no result even though the body holds a well-formed
    // answer.
    SoapResult notFound = SoapAnswer::Parse(
        404, Answer("<SendMMSResponse><SendMMSResult>x</SendMMSResult></SendMMSResponse>"),
        "SendMMS");
    EXPECT_EQ(notFound.status, SoapStatus::ServerError);
    EXPECT_EQ(notFound.httpStatus, 404);
    EXPECT_FALSE(notFound.hasResult);
}

TEST(SoapAnswer, BadAnswersOfStatus200AreReadFailures) {
    // Each case is a 200 answer that must still fail with ReadFailure and a non-empty error. They
    // cover an empty body, a cut-off document, a body that is not an envelope, a response for
    // another operation, and an envelope without Body.
    const std::string cases[] = {
        "",
        "<soap:Envelope><soap:Body><SendMMSResponse>",    // cut off
        "<html><body>Service Unavailable</body></html>",  // not an envelope
        Answer("<GetMMSCountResponse><GetMMSCountResult>5</GetMMSCountResult>"
               "</GetMMSCountResponse>"),  // another operation's answer
        "<soap:Envelope xmlns:soap=\"x\"><SendMMSResponse/></soap:Envelope>",  // no Body
    };
    for (const std::string& body : cases) {
        SoapResult result = SoapAnswer::Parse(200, body, "SendMMS");
        EXPECT_EQ(result.status, SoapStatus::ReadFailure) << body;
        EXPECT_FALSE(result.hasResult) << body;
        EXPECT_FALSE(result.error.empty()) << body;
    }
}

}  // namespace
