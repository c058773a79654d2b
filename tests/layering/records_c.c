/* Driver plug-ins may be written in C: the records header must compile as C11 on its own. */
#include "measure/records.h"

size_t tintrack_records_c_size(void)
{
    return sizeof(struct Measurement) + sizeof(struct SpectrumRecord);
}
