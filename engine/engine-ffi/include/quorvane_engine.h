/* The analytics engine's exported C interface: the only engine header the application includes. */
#ifndef QUORVANE_ENGINE_H
#define QUORVANE_ENGINE_H

#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* QUORVANE_ENGINE_H */
