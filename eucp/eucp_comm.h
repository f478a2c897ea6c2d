#pragma once

// libEUCPComm.so: the SMS SDK library of channel 0. Every text is a zero-terminated GBK string;
// every function returns the library's code, 1 on success. The client looks the functions up
// by name; this header is for the library's own build and its tests.
extern "C" {

// Called once per received message during ReceiveSMS: the sender, the number the reply was
// addressed to, an unused text, the message, the receive time (YYYYMMDDHHMMSS) and the flag
// that marks the entry as valid.
typedef void (*EucpReplyCallback)(char* mobile, char* destId, char* reserved, char* content,
                                  char* time, int* flag);

int SetProxy(char* host, char* port, char* user, char* password);
int CancelTransfer(char* serial);
int RegistryTransfer(char* serial, char* mobile);
int SetKey(char* key);
int GetBalance(char* serial, char* balance);
int GetPrice(char* serial, char* price);
int SendSMS(char* serial, char* mobiles, char* content, char* priority);
int SendSMSEx(char* serial, char* mobiles, char* content, char* extension, char* priority);
int SendScheSMS(char* serial, char* mobiles, char* content, char* time, char* priority);
int SendScheSMSEx(char* serial, char* mobiles, char* content, char* time, char* extension,
                  char* priority);
int ReceiveSMS(char* serial, EucpReplyCallback callback);
}
