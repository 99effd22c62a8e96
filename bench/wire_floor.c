/* The least a sweep with the checks' wire can cost: for every address of a range, one 40-byte
 * ICMP echo request from a raw socket, a 50-byte UDP datagram to port 137 and a 43-byte one to
 * port 161 (the sizes of the checks' NetBIOS and SNMP queries), one address a millisecond; the
 * raw socket's queue is read empty after each address, as a receiver would. No names, no
 * bookkeeping: what is left of the cost is the kernel's work for those packets (on loopback
 * that includes the answers and the ICMP port-unreachable errors) and the pacing's wake-ups.
 * A benchmark's yardstick, run by cycle_cost.sh beside fping.
 *   wire_floor FIRST-ADDRESS COUNT */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static uint16_t checksum(const uint8_t *bytes, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += (uint32_t)(bytes[i] | bytes[i + 1] << 8);
    if (length & 1) sum += bytes[length - 1];
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return (uint16_t)~sum;
}

int main(int argc, char **argv) {
    struct in_addr first;
    if (argc != 3 || inet_pton(AF_INET, argv[1], &first) != 1) {
        fprintf(stderr, "usage: wire_floor FIRST-ADDRESS COUNT\n");
        return 2;
    }
    const unsigned long count = strtoul(argv[2], NULL, 10);
    const int raw = socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK, IPPROTO_ICMP);
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    if (raw < 0 || udp < 0) {
        perror("socket");
        return 1;
    }
    uint8_t echo[40] = {8, 0};
    echo[4] = 0x34;
    echo[5] = 0x12;
    for (int i = 12; i < 40; ++i) echo[i] = (uint8_t)(0xDEADBEEFu >> (8 * (i % 4)));
    const uint16_t sum = checksum(echo, sizeof echo);
    memcpy(echo + 2, &sum, 2);
    uint8_t nbt[50] = {0}, snmp[43] = {0x30, 41};
    uint8_t buffer[1500];
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const uint32_t base = ntohl(first.s_addr);
    for (unsigned long i = 0; i < count; ++i) {
        struct sockaddr_in to = {.sin_family = AF_INET};
        to.sin_addr.s_addr = htonl(base + (uint32_t)i);
        sendto(raw, echo, sizeof echo, 0, (struct sockaddr *)&to, sizeof to);
        to.sin_port = htons(137);
        sendto(udp, nbt, sizeof nbt, 0, (struct sockaddr *)&to, sizeof to);
        to.sin_port = htons(161);
        sendto(udp, snmp, sizeof snmp, 0, (struct sockaddr *)&to, sizeof to);
        while (recv(raw, buffer, sizeof buffer, 0) > 0) {
        }
        next.tv_nsec += 1000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    }
    return 0;
}
