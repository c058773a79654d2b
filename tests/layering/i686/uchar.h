/* The one name the 32-bit layout check needs from <uchar.h>, for a compiler without 32-bit C headers. */
typedef unsigned short char16_t;
